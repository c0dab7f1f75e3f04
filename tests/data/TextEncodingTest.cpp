/*
 * Checks TextEncoding::IsValidData for nine encodings, both on small fixtures and on UTF-8 placed
 * across the block edges of its fast path. UTF-8 validity is also compared against a simple
 * decoding reference on seeded random texts. Further tests cover names and equality of encodings,
 * where a remembered byte order makes two encodings equal but not identical. The last test checks
 * MarkAtStart, and that MarkBytes for each detected mark is a prefix of the input.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllTiers.h"
#include "platform/data/ByteOrderMark.h"
#include "platform/data/Hex.h"
#include "platform/data/String.h"
#include "platform/data/TextEncoding.h"

using namespace platform;
using namespace std::string_literals;

namespace {

class Validity : public AllTiers {};
TARNEX_ALL_TIERS(Validity);

// Expected validity per encoding, in the order of `kAll`.
const std::vector<TextEncoding> kAll = {Encodings::UTF8(),    Encodings::UTF16(),   Encodings::UTF16BE(),
                                        Encodings::UTF16LE(), Encodings::UTF32(),   Encodings::UTF32BE(),
                                        Encodings::UTF32LE(), Encodings::ANSI(),    Encodings::ASCII()};

// One fixture: its bytes, and in expected one character per encoding of kAll, indexed the same
// way.
struct ValidityCase {
    const char* name;
    std::string bytes;
    std::string expected;  // one of '1'/'0' per encoding of kAll
};

TEST_P(Validity, SmallFixturesInEveryEncoding) {
    // Per these fixtures, the UTF-16 and UTF-32 encodings accept data only behind a matching mark,
    // while UTF-8 rejects any mark but its own. ANSI accepts every fixture, and ASCII rejects any
    // byte at or above 0x80 but allows NUL. For example, "utf-32le with mark" reads 000010110:
    // valid as UTF-32, UTF-32LE and ANSI only.
    const std::vector<ValidityCase> cases = {
        //                                                               8 16 BE LE 32 BE LE AN AS
        {"empty", "", "100000011"},
        {"ascii", "plain text\r\n", "100000011"},
        {"windows-1252 even length", "caf\xE9 au lait", "000000010"},
        {"windows-1252 odd length", "caf\xE9", "000000010"},
        {"windows-1252 unassigned bytes", "\x81\x8D\x8F\x90\x9D", "000000010"},
        {"utf-8 with mark", "\xEF\xBB\xBF" "caf\xC3\xA9", "100000010"},
        {"utf-16le with mark", "\xFF\xFE" "A\0B\0"s, "010100010"},
        {"utf-16be with mark", "\xFE\xFF\0A\0B"s, "011000010"},
        {"utf-16le pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "010100010"},
        {"utf-16le lone surrogate", "\xFF\xFE\x00\xD8" "A\0"s, "000000010"},
        {"utf-16le high at end", "\xFF\xFE" "A\0\x00\xD8"s, "000000010"},
        {"utf-16le odd length", "\xFF\xFE" "A\0B"s, "000000010"},
        {"utf-16 without mark", "A\0B\0"s, "100000011"},
        {"utf-32le with mark", "\xFF\xFE\0\0A\0\0\0"s, "000010110"},
        {"utf-32be with mark", "\0\0\xFE\xFF\0\0\0A"s, "000011010"},
        {"utf-32le above U+10FFFF", "\xFF\xFE\0\0\0\0\x11\0"s, "000000010"},
        {"utf-32le surrogate", "\xFF\xFE\0\0\x00\xD8\0\0"s, "000000010"},
        {"utf-32le ragged", "\xFF\xFE\0\0A\0\0"s, "000000010"},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < kAll.size(); ++i) {
            // Each case is checked against each of the nine encodings, so one wrong entry names
            // both the case and the encoding.
            EXPECT_EQ(kAll[i].IsValidData(String::FromBytes(c.bytes)), c.expected[i] == '1')
                << c.name << " in " << kAll[i].InternetName().toStdString();
        }
    }
}

// Each case sits at several offsets around the 32- and 128-byte blocks of the fast path.
TEST_P(Validity, Utf8StrictAtEveryBlockPosition) {
    // The valid sequences sit at range edges. The invalid ones include overlong forms, surrogates,
    // values past U+10FFFF, lone continuation bytes, truncated sequences, an extra continuation
    // byte, and a five-byte form.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"\xC3\xA9", true},           {"\xE2\x82\xAC", true},     {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},   {"\xED\x9F\xBF", true},     {"\xEE\x80\x80", true},
        {"\xEF\xBB\xBF", true},       {"\xC2\x80", true},         {"\xE0\xA0\x80", true},
        {"\xF0\x90\x80\x80", true},
        {"\xC0\x80", false},          {"\xC1\xBF", false},        {"\xE0\x80\x80", false},
        {"\xE0\x9F\xBF", false},      {"\xF0\x80\x80\x80", false}, {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},      {"\xED\xBF\xBF", false},    {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},  {"\xFF", false},            {"\xFE", false},
        {"\x80", false},              {"\xBF", false},            {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},      {"\xC3", false},            {"\xC3\xA9\xA9", false},
        {"\xE2\x28\xA1", false},      {"\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& [seq, valid] : cases) {
        // Offsets 29 to 32 make sequences of up to four bytes straddle a 32-byte edge. At 190, a
        // five-byte sequence still ends inside the 200-byte text, at byte 195.
        for (std::size_t at : {0, 1, 29, 30, 31, 32, 62, 63, 64, 126, 127, 128, 190}) {
            std::string s(200, 'x');
            // Replacing seq.size() bytes keeps the text 200 bytes long.
            s.replace(at, seq.size(), seq);
            EXPECT_EQ(Encodings::UTF8().IsValidData(s), valid) << "at " << at << " of case " << testing::PrintToString(seq);
            // The same sequence cut off by the end of the text.
            const std::string cut = s.substr(0, at + seq.size());
            EXPECT_EQ(Encodings::UTF8().IsValidData(cut), valid) << "ending at " << at;
        }
    }
}

// Reference for the random test: decodes each sequence to its code point and
// checks that the shortest form was used and the value is a scalar value.
bool ReferenceUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx
        // gives 4. Continuation bytes and F8 to FF give 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum table rejects overlong forms; for example, E0 80 80 gives cp 0, below 0x800.
        // F4 90 80 80 builds 4, 0x110, 0x4400 and then 0x110000, which is above 0x10FFFF.
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Random texts mixing valid characters and stray bytes, checked against the reference.
TEST_P(Validity, Utf8AgreesWithReferenceOnRandomText) {
    // A fixed seed makes every run see the same texts, so a failure reproduces.
    std::mt19937 rng(1234);
    // All pieces are valid on their own; the run of spaces gives ASCII stretches for the fast
    // path.
    const std::vector<std::string> pieces = {"a", "Z\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                             "\xED\x9F\xBF", "\xEF\xBB\xBF", "                "};
    int invalid = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        const int len = static_cast<int>(rng() % 300);
        while (static_cast<int>(s.size()) < len) s += pieces[rng() % pieces.size()];
        // Zero to two bytes are overwritten with random values. The empty check avoids taking a
        // remainder by zero.
        const int stray = static_cast<int>(rng() % 3);
        for (int k = 0; k < stray && !s.empty(); ++k) s[rng() % s.size()] = static_cast<char>(rng());
        const bool expected = ReferenceUtf8(s);
        invalid += !expected;
        // ASSERT stops at the first disagreement instead of printing up to 3000 failures.
        ASSERT_EQ(Encodings::UTF8().IsValidData(s), expected) << testing::PrintToString(s);
    }
    // At least 500 invalid texts out of 3000 show that the random bytes really break texts often
    // enough.
    EXPECT_GT(invalid, 500);  // the mix really exercises both outcomes
}

TEST(TextEncoding, AbsentKindsAndNames) {
    EXPECT_TRUE(TextEncoding().IsAbsent());
    EXPECT_TRUE(TextEncoding().InternetName().isEmpty());
    EXPECT_EQ(Encodings::UTF16BE().InternetName(), "UTF-16BE");
    EXPECT_EQ(Encodings::ANSI().InternetName(), "windows-1252");
    EXPECT_EQ(Encodings::ASCII().InternetName(), "US-ASCII");
    EXPECT_EQ(Encodings::UTF8(), Encodings::UTF8());
    EXPECT_NE(Encodings::UTF16(), Encodings::UTF16LE());
    EXPECT_NE(Encodings::UTF8(), TextEncoding());
    // A scheme's remembered order does not make it another encoding.
    const TextEncoding big(TextEncoding::Kind::UTF16, TextEncoding::ByteOrder::Big);
    EXPECT_EQ(big, Encodings::UTF16());
    EXPECT_FALSE(big.IsIdentical(Encodings::UTF16()));
}

} // namespace

TEST(ByteOrderMark, TheMarkTheBytesStartWith) {
    using platform::ByteOrderMark;
    // Longer marks take precedence: FF FE 00 00 is read as UTF-32LE, not UTF-16LE followed by a
    // NUL. Shortened marks, and a mark that is not at offset 0, give None.
    const std::pair<std::string_view, ByteOrderMark> cases[] = {
        {"\xEF\xBB\xBFz", ByteOrderMark::Utf8},
        {"\xEF\xBB", ByteOrderMark::None}, // cut short
        {"\xFF\xFE", ByteOrderMark::Utf16Le},
        {std::string_view("\xFF\xFE\x41\x00", 4), ByteOrderMark::Utf16Le},
        {std::string_view("\xFF\xFE\0\0", 4), ByteOrderMark::Utf32Le}, // not UTF-16's mark and a NUL
        {"\xFE\xFF", ByteOrderMark::Utf16Be},
        {std::string_view("\0\0\xFE\xFF", 4), ByteOrderMark::Utf32Be},
        {std::string_view("\0\0\xFE", 3), ByteOrderMark::None},
        {"", ByteOrderMark::None},
        {"a\xEF\xBB\xBF", ByteOrderMark::None},
    };
    for (const auto& [bytes, mark] : cases) {
        const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(platform::MarkAtStart(span), mark) << platform::BytesToHex(span);
        if (mark != ByteOrderMark::None) {
            EXPECT_EQ(bytes.substr(0, platform::MarkBytes(mark).size()), platform::MarkBytes(mark));
        }
    }
}
