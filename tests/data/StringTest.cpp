/*
 * Checks how platform::String moves between byte encodings. Text tags raw bytes with an encoding
 * without converting them, and ConvertEncoding, the QString bridge, EncodeText and the piecewise
 * Utf8Encoder must then agree on the bytes they produce. The tests cover round trips back to the
 * source encoding, the byte order a mark selects, how unwritable or undecodable characters are
 * replaced, and sharing of the underlying MemoryBlock. They also cover case-insensitive comparison
 * and casing across encodings. TEST_P cases run once for each parameter TARNEX_ALL_TIERS supplies.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllTiers.h"
#include "platform/data/String.h"

using namespace platform;
using namespace std::string_literals;

namespace {

// Returns the raw bytes in whatever encoding the string holds, so expectations compare byte
// strings rather than characters.
std::string Bytes(const String& s) { return s.ToStdString(); }
// DefineEncoding only labels the bytes; SharesItsBytes shows the block stays the same, so no
// conversion happens here.
String Text(const std::string& bytes, const TextEncoding& e) { return String::FromBytes(bytes).DefineEncoding(e); }

// Every byte value from 0 to 255 once, in order, so the ANSI round trip is checked for each single
// byte.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// Long enough for the vectorised UTF-8 check that decoding starts with.
std::string LongUtf8() {
    std::string s;
    // Each repetition is 12 bytes: two ASCII letters, a 2-, a 3- and a 4-byte sequence, and a
    // space. Forty of them give 480 bytes.
    for (int i = 0; i < 40; ++i) s += "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ";
    return s;
}

// The fixture adds nothing; it exists so TARNEX_ALL_TIERS can instantiate its TEST_P cases.
class StringConversion : public AllTiers {};
TARNEX_ALL_TIERS(StringConversion);

// Untouched text converted to UTF-8 (as the text view holds it) and back to the
// encoding it was read in gives the bytes it came from, mark and byte order included.
TEST_P(StringConversion, ConvertingBackGivesTheSameBytes) {
    // The s suffix keeps embedded NULs, which would otherwise end the literal early. The list
    // covers both mark orders for UTF-16 and UTF-32, a mark under an explicit order, a mark-less
    // empty text, and the long UTF-8 text.
    const std::vector<std::pair<std::string, TextEncoding>> cases = {
        {"\xEF\xBB\xBF" "caf\xC3\xA9 \xF0\x9F\x98\x80", Encodings::UTF8()},
        {"\xFF\xFE" "A\0\xAC\x20\x3D\xD8\x00\xDE"s, Encodings::UTF16()},
        {"\xFE\xFF\0A\x20\xAC\xD8\x3D\xDE\x00"s, Encodings::UTF16()},
        {"\xFE\xFF\0A\0B"s, Encodings::UTF16BE()},
        {"\xFF\xFE\0\0A\0\0\0\x00\xF6\x01\0"s, Encodings::UTF32()},
        {"\0\0\xFE\xFF\0\0\0A\0\x01\xF6\x00"s, Encodings::UTF32()},
        {AllBytes(), Encodings::ANSI()},
        {"plain\r\n", Encodings::ASCII()},
        {"", Encodings::UTF16()},
        {LongUtf8(), Encodings::UTF8()},
    };
    for (const auto& [bytes, encoding] : cases) {
        const String read = Text(bytes, encoding);
        // Converted to UTF-8, read is a new String, but read itself keeps the encoding its mark
        // chose. That encoding is what the conversion back uses.
        const String shown = read.ConvertEncoding(Encodings::UTF8());
        EXPECT_EQ(Bytes(shown.ConvertEncoding(read.Encoding())), bytes) << encoding.InternetName().toStdString();
        // A second path back, through QString, must restore the same bytes, including the mark
        // kept as a leading character.
        EXPECT_EQ(Bytes(String::FromQString(read.ToQString()).ConvertEncoding(read.Encoding())), bytes);
    }
}

TEST_P(StringConversion, SchemeRemembersTheOrderOfItsMark) {
    using Order = TextEncoding::ByteOrder;
    // FE FF selects big-endian, FF FE selects little-endian, and mark-less UTF-16 falls back to
    // little-endian.
    EXPECT_EQ(Text("\xFE\xFF\0A"s, Encodings::UTF16()).Encoding().Order(), Order::Big);
    EXPECT_EQ(Text("\xFF\xFE" "A\0"s, Encodings::UTF16()).Encoding().Order(), Order::Little);
    EXPECT_EQ(Text("A\0"s, Encodings::UTF16()).Encoding().Order(), Order::Little);
    // Under UTF-32, the four bytes 00 00 FE FF give big-endian.
    EXPECT_EQ(Text("\0\0\xFE\xFF"s, Encodings::UTF32()).Encoding().Order(), Order::Big);
    // Without a mark the scheme reads and writes little-endian and adds no mark.
    EXPECT_EQ(Text("A\0B\0"s, Encodings::UTF16()).ToQString(), "AB");
    // Writing to plain UTF-16 gives little-endian output with no mark prepended.
    EXPECT_EQ(Bytes(String::FromUtf8("AB").ConvertEncoding(Encodings::UTF16())), "A\0B\0"s);
    // The mark is kept as a character.
    EXPECT_EQ(Text("\xFE\xFF\0A"s, Encodings::UTF16()).ToQString(), QString(QChar(0xFEFF)) + "A");
    EXPECT_EQ(String::FromUtf8("\xEF\xBB\xBFx").ToQString(), QString(QChar(0xFEFF)) + "x");
}

TEST_P(StringConversion, Conversions) {
    struct Case {
        std::string from;
        TextEncoding fromEncoding;
        TextEncoding to;
        std::string expected;
    };
    // Characters the target cannot hold become "?". Undecodable input becomes U+FFFD, which some
    // cases show as EF BF BD in UTF-8 and FD FF in UTF-16LE. An odd trailing UTF-16 byte, a lone
    // low surrogate and a UTF-32 value above U+10FFFF all decode to U+FFFD. The 70 x's before a
    // bad byte put it past a long ASCII run.
    const std::vector<Case> cases = {
        {"caf\xE9 \x80", Encodings::ANSI(), Encodings::UTF8(), "caf\xC3\xA9 \xE2\x82\xAC"},
        {"\xE2\x82\xAC \xE2\x98\x83 \xF0\x9F\x98\x80", Encodings::UTF8(), Encodings::ANSI(), "\x80 ? ?"},
        {"caf\xC3\xA9", Encodings::UTF8(), Encodings::ASCII(), "caf?"},
        {"\xC2\x81\xC2\x80", Encodings::UTF8(), Encodings::ANSI(), "\x81?"},
        {"A\xE2\x82\xAC", Encodings::UTF8(), Encodings::UTF16BE(), "\0A\x20\xAC"s},
        {"A\xE2\x82\xAC", Encodings::UTF8(), Encodings::UTF16LE(), "A\0\xAC\x20"s},
        {"\xF0\x9F\x98\x80", Encodings::UTF8(), Encodings::UTF16LE(), "\x3D\xD8\x00\xDE"s},
        {"\xF0\x9F\x98\x80", Encodings::UTF8(), Encodings::UTF32BE(), "\0\x01\xF6\x00"s},
        // Undecodable bytes become U+FFFD, never dropped silently.
        {"A\xFF", Encodings::UTF8(), Encodings::UTF16LE(), "A\0\xFD\xFF"s},
        {"\x80", Encodings::ASCII(), Encodings::UTF8(), "\xEF\xBF\xBD"},
        {"A\0B"s, Encodings::UTF16LE(), Encodings::UTF8(), "A\xEF\xBF\xBD"},
        {"A\0\x00\xDC"s, Encodings::UTF16LE(), Encodings::UTF8(), "A\xEF\xBF\xBD"},
        {"\0\0\x11\0"s, Encodings::UTF32LE(), Encodings::UTF8(), "\xEF\xBF\xBD"},
        {"AB\xC3", Encodings::UTF8(), Encodings::UTF8(), "AB\xC3"},  // same encoding: bytes untouched
        {"caf\xC3\xA9", TextEncoding(), Encodings::ANSI(), "caf\xE9"},  // no encoding reads as UTF-8
        {LongUtf8(), Encodings::UTF8(), Encodings::ANSI(), [] {
             std::string s;
             // Each 12-byte unit shrinks to 6 bytes. The 2- and 3-byte characters map to one byte
             // each, and the 4-byte one has no ANSI form, so it becomes "?".
             for (int i = 0; i < 40; ++i) s += "ab\xE9\x80? ";
             return s;
         }()},
        {std::string(70, 'x') + "\xFF", Encodings::UTF8(), Encodings::ANSI(), std::string(70, 'x') + "?"},
    };
    for (const auto& c : cases) {
        const String out = Text(c.from, c.fromEncoding).ConvertEncoding(c.to);
        EXPECT_EQ(Bytes(out), c.expected) << testing::PrintToString(c.from) << " to " << c.to.InternetName().toStdString();
        // The result is labelled with the target encoding, not the source one.
        EXPECT_EQ(out.Encoding(), c.to);
    }
    // An unpaired surrogate cannot be written in any encoding.
    const QString lone = QString(QChar(0xD800)) + 'x';
    // A lone high surrogate has no valid form in UTF-8, ANSI or ASCII, so it is written as "?" and
    // the following x is kept.
    for (const auto& e : {Encodings::UTF8(), Encodings::ANSI(), Encodings::ASCII()})
        EXPECT_EQ(EncodeText(lone, e).View(), "?x");
    // In UTF-16LE the "?" itself takes two bytes, "?\0".
    EXPECT_EQ(EncodeText(lone, Encodings::UTF16LE()).View(), "?\0x\0"s);
}

// Text that arrives in pieces (the text model's) converts as the whole text
// does, however the pieces cut its characters, and counts what became "?".
TEST(String, PiecewiseEncodingMatchesTheWholeText) {
    // Long ASCII runs too: single-byte encodings hand those on as they are.
    const std::string text = std::string(5000, 'a') + LongUtf8() + std::string(9000, 'b') + "\r\n\xC2\xA0z";
    // The same text decoded in one go gives the reference that EncodeText converts whole.
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The ANSI count is 40, one per LongUtf8 repetition, for its 4-byte character. The ASCII count
    // is 121: three non-ASCII characters per repetition give 120, plus the C2 A0 near the end.
    const std::vector<std::pair<TextEncoding, std::uint64_t>> cases = {
        {Encodings::UTF8(), 0},    {Encodings::UTF16LE(), 0}, {Encodings::UTF16BE(), 0}, {Encodings::UTF32LE(), 0},
        {Encodings::UTF32BE(), 0}, {Encodings::ANSI(), 40},   {Encodings::ASCII(), 121},
    };
    for (const auto& [to, replaced] : cases) {
        // Pieces of 1, 2, 3 and 7 bytes cut multibyte sequences at every position. 4999 ends one
        // byte short of the 'a' run, and text.size() writes everything in one call.
        for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(4999), text.size()}) {
            std::string out;
            // The encoder passes encoded spans to this sink as it produces them; out collects them
            // in order.
            Utf8Encoder encoder(to, [&](std::span<const std::uint8_t> p) { out.append(reinterpret_cast<const char*>(p.data()), p.size()); });
            for (std::size_t i = 0; i < text.size(); i += piece)
                encoder.Write({reinterpret_cast<const std::uint8_t*>(text.data()) + i, std::min(piece, text.size() - i)});
            // Finish flushes any sequence still held back from the last piece. Without it, the
            // output could end short.
            encoder.Finish();
            EXPECT_EQ(out, std::string(EncodeText(whole, to).View())) << to.InternetName().toStdString() << ", pieces of " << piece;
            EXPECT_EQ(encoder.Replaced(), replaced) << to.InternetName().toStdString();
        }
    }
    // A character cut off at the very end is not lost silently.
    std::string out;
    Utf8Encoder cut(Encodings::UTF16LE(), [&](std::span<const std::uint8_t> p) { out.append(reinterpret_cast<const char*>(p.data()), p.size()); });
    // Only the first two bytes of a three-byte sequence arrive.
    cut.Write({reinterpret_cast<const std::uint8_t*>("a\xE2\x82"), 3});
    cut.Finish();
    // At Finish the unfinished sequence becomes U+FFFD, written as FD FF after "a\0".
    EXPECT_EQ(out, "a\0\xFD\xFF"s);
}

// ASCII-only bytes read the same in UTF-8 and ANSI, so relabelling, converting and copying all
// keep the one block.
TEST(String, SharesItsBytes) {
    const MemoryBlock block = MemoryBlock::FromString("abc");
    const String s(block, Encodings::UTF8());
    EXPECT_TRUE(s.Bytes().IsSameBlock(block));
    EXPECT_TRUE(s.DefineEncoding(Encodings::ANSI()).Bytes().IsSameBlock(block));
    EXPECT_TRUE(s.ConvertEncoding(Encodings::ANSI()).Bytes().IsSameBlock(block));  // ASCII text needs no conversion
    const String copy = s;
    EXPECT_TRUE(copy.Bytes().IsSameBlock(block));
    // Even a default String hands out a present MemoryBlock.
    EXPECT_TRUE(String().ToMemoryBlock().IsPresent());
    // A String made from an absent block counts as empty.
    EXPECT_TRUE(String(MemoryBlock()).IsEmpty());
}

TEST(String, CaseInsensitiveComparisonAndCasing) {
    // Both the std::string overload and the String member must give the same answer. The pairs
    // include accented letters of opposite case, and a prefix pair that must not compare equal.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"to_SHA256", "to_sha256", true}, {"TO_BASE64", "to_base64", true}, {"to_md5", "to_md", false},
        {"tbEncode", "TBENCODE", true},   {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},
        {"a", "b", false},                {"", "", true},
    };
    for (const auto& [a, b, equal] : cases) {
        EXPECT_EQ(EqualsIgnoreCase(a, b), equal) << a << " / " << b;
        EXPECT_EQ(String::FromUtf8(a).EqualsIgnoreCase(String::FromUtf8(b)), equal) << a << " / " << b;
    }
    // Text compares as characters, whatever encodings hold them.
    EXPECT_TRUE(Text("CAF\xC9", Encodings::ANSI()).EqualsIgnoreCase(String::FromUtf8("caf\xC3\xA9")));
    EXPECT_EQ(Bytes(String::FromUtf8("0a ff").Uppercase()), "0A FF");
    // Uppercasing keeps the string's encoding, so the ANSI text stays one byte per letter.
    EXPECT_EQ(Bytes(Text("caf\xE9", Encodings::ANSI()).Uppercase()), "CAF\xC9");
    EXPECT_EQ(Bytes(String::FromUtf8("\xC3\x89X").Lowercase()), "\xC3\xA9x");
}

} // namespace
