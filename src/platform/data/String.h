// Text as the program handles it: bytes plus an optional text encoding.
// The bytes are a shared MemoryBlock, so passing a String or turning a block
// into one copies nothing.
#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <QString>

#include "platform/data/ByteSink.h"
#include "platform/data/MemoryBlock.h"
#include "platform/data/TextEncoding.h"

namespace platform {

class String {
public:
    // Empty, no encoding.
    String() = default;
    // The given bytes (shared, not copied); an absent block reads as empty.
    explicit String(MemoryBlock bytes, TextEncoding encoding = {});

    // UTF-8 bytes with the UTF-8 encoding attached.
    static String FromUtf8(std::string_view utf8);
    static String FromUtf8(const char* utf8) { return FromUtf8(std::string_view(utf8)); }
    static String FromQString(QStringView text);
    // Raw bytes, no encoding.
    static String FromBytes(std::string_view bytes);

    const MemoryBlock& Bytes() const { return bytes_; }
    // The bytes as a block that is always present (a new empty one when there are none).
    MemoryBlock ToMemoryBlock() const;
    std::size_t Size() const { return bytes_.Size(); }
    bool IsEmpty() const { return bytes_.Size() == 0; }
    std::string_view View() const { return bytes_.View(); }
    std::string ToStdString() const { return std::string(View()); }
    const TextEncoding& Encoding() const { return encoding_; }

    // Same bytes, now read in `encoding`. For a UTF-16/UTF-32 scheme the byte
    // order is taken from the text's own mark (Little when it has none) and
    // remembered, so converting back writes the same order.
    String DefineEncoding(const TextEncoding& encoding) const;

    // The same characters written in `to`. Converting untouched text back to
    // the encoding it came from gives the same bytes: a mark is decoded as
    // U+FEFF and written back as such. Characters that `to` cannot represent
    // become "?"; undecodable input bytes become U+FFFD. A string without an
    // encoding is read as UTF-8. Converting to an absent encoding only drops it.
    String ConvertEncoding(const TextEncoding& to) const;

    // The characters (bytes decoded in the attached encoding, UTF-8 when none).
    QString ToQString() const;
    // The characters as UTF-8 bytes.
    std::string ToUtf8() const;

    // Byte-wise, encodings not considered.
    bool operator==(const String& other) const { return View() == other.View(); }
    std::strong_ordering operator<=>(const String& other) const { return View() <=> other.View(); }
    bool operator==(std::string_view bytes) const { return View() == bytes; }

    // Text equality without regard to letter case (ASCII folding for ASCII
    // text, Unicode folding otherwise).
    bool EqualsIgnoreCase(const String& other) const;
    String Uppercase() const;
    String Lowercase() const;

private:
    MemoryBlock bytes_;
    TextEncoding encoding_;
};

// Case-insensitive equality of texts given as UTF-8.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(QStringView a, QStringView b);

// False for what does not show as itself: controls, format and private-use
// characters, surrogates, unassigned code points, spaces and separators,
// combining marks and U+FFFD. A message names those by their code.
bool IsVisibleCharacter(char32_t c);

// Writes UTF-8 text that arrives in pieces in another encoding, passing the
// result on in pieces. A character split between two pieces is carried over;
// no byte-order mark is written. Characters `to` cannot hold become "?" (as in
// String::ConvertEncoding); ill-formed UTF-8 becomes U+FFFD. To UTF-8 the bytes
// pass through unchanged.
class Utf8Encoder {
public:
    Utf8Encoder(const TextEncoding& to, ByteSink sink);
    void Write(std::span<const std::uint8_t> utf8);
    // Passes on what is held back; an unfinished character at the end becomes U+FFFD.
    void Finish();
    // Characters written as "?" because `to` cannot hold them.
    std::uint64_t Replaced() const { return replaced_; }

private:
    void Put(char32_t c);
    void PutAscii(const std::uint8_t* p, std::size_t n);
    void Flush();

    TextEncoding to_;
    ByteSink sink_;
    bool passThrough_;
    std::uint8_t pending_[4] = {};
    int pendingLen_ = 0;
    std::uint64_t replaced_ = 0;
    std::unique_ptr<std::uint8_t[]> out_;
    std::size_t used_ = 0;
};

// Decoding and encoding of characters (what String's conversions are made of).
// An absent encoding decodes as UTF-8 and encodes as UTF-8.
QString DecodeText(std::span<const std::uint8_t> bytes, const TextEncoding& encoding);
MemoryBlock EncodeText(QStringView text, const TextEncoding& encoding);

} // namespace platform
