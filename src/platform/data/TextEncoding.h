// Text encodings that the program detects, attaches and converts between.
// A value type: an absent encoding (default-constructed) means "bytes only".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <QString>

namespace platform {

class String;

class TextEncoding {
public:
    enum class Kind : std::uint8_t {
        None,     // absent
        UTF8,
        UTF16,    // byte order given by a mark
        UTF16BE,
        UTF16LE,
        UTF32,    // byte order given by a mark
        UTF32BE,
        UTF32LE,
        ANSI,     // Windows-1252, the five unassigned bytes mapped to the C1 controls
        ASCII,    // 00-7F
    };
    enum class ByteOrder : std::uint8_t { Little, Big };

    // Absent.
    TextEncoding() = default;
    // For the UTF-16/UTF-32 schemes `schemeOrder` is the order used when the text
    // carries no mark of its own; it is ignored for every other kind.
    explicit TextEncoding(Kind kind, ByteOrder schemeOrder = ByteOrder::Little);

    bool IsAbsent() const { return kind_ == Kind::None; }
    bool IsPresent() const { return kind_ != Kind::None; }
    Kind GetKind() const { return kind_; }

    bool IsUtf16() const { return kind_ == Kind::UTF16 || kind_ == Kind::UTF16BE || kind_ == Kind::UTF16LE; }
    bool IsUtf32() const { return kind_ == Kind::UTF32 || kind_ == Kind::UTF32BE || kind_ == Kind::UTF32LE; }
    // UTF-16 or UTF-32 whose byte order a mark gives.
    bool IsScheme() const { return kind_ == Kind::UTF16 || kind_ == Kind::UTF32; }
    // The order in which code units are read and written: fixed for the BE/LE
    // kinds, the remembered order for a scheme, Little for the rest.
    ByteOrder Order() const;
    // Bytes per code unit: 1, 2 or 4 (0 when absent).
    int CodeUnitSize() const;

    // Validity tests. UTF-8 is strict (no overlong forms, no surrogates, nothing
    // above U+10FFFF). UTF-16 and UTF-32 (scheme and fixed orders) pass only for
    // text that begins with that encoding's own byte-order mark and then decodes
    // without error; the UTF-16 tests fail on the UTF-32LE mark FF FE 00 00.
    // ANSI is always valid, ASCII means 00-7F only. An absent encoding accepts anything.
    bool IsValidData(const String& text) const;
    bool IsValidData(std::span<const std::uint8_t> bytes) const;
    bool IsValidData(std::string_view bytes) const;

    // IANA name: "UTF-8", "UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE",
    // "UTF-32LE", "windows-1252", "US-ASCII"; empty when absent.
    QString InternetName() const;

    // Same kind; a scheme's remembered order is a detail of the text it came
    // with, not a different encoding.
    bool operator==(const TextEncoding& other) const { return kind_ == other.kind_; }
    // Same kind and, for a scheme, the same remembered order.
    bool IsIdentical(const TextEncoding& other) const { return kind_ == other.kind_ && order_ == other.order_; }

private:
    Kind kind_ = Kind::None;
    ByteOrder order_ = ByteOrder::Little;
};

namespace Encodings {
TextEncoding UTF8();
TextEncoding UTF16();     // scheme, Little when the text has no mark
TextEncoding UTF16BE();
TextEncoding UTF16LE();
TextEncoding UTF32();     // scheme, Little when the text has no mark
TextEncoding UTF32BE();
TextEncoding UTF32LE();
TextEncoding ANSI();
TextEncoding ASCII();
} // namespace Encodings

// Strict UTF-8 check (vectorised where the CPU allows, see platform::cpu).
bool IsValidUtf8(std::span<const std::uint8_t> bytes);
// The plain path, always scalar; exposed for tests and benchmarks.
bool IsValidUtf8Plain(std::span<const std::uint8_t> bytes);

} // namespace platform
