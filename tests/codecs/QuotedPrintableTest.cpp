#include "CodecTestSupport.h"

#include <algorithm>

using namespace platform::codecs;
using namespace codectest;

namespace {

class QuotedPrintableTest : public AllTiers {};
TARNEX_ALL_TIERS(QuotedPrintableTest);

std::string A(std::size_t n) { return std::string(n, 'a'); }

// RFC 2045 section 6.7, rules 1 to 5.
TEST_P(QuotedPrintableTest, EncoderFollowsTheRules) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Hello, World! ~<>", "Hello, World! ~<>"},           // rule 2: printable stays
        {"a=b", "a=3Db"},                                     // rule 1: "=" itself
        {"caf\xe9", "caf=E9"},                                // 8-bit, upper-case digits
        {std::string("\x00\x1f\x7f", 3), "=00=1F=7F"},        // controls and DEL
        {"a b\tc", "a b\tc"},                                 // rule 3: inner blanks stay
        {"a \r\nb\t", "a=20\r\nb=09"},                        // blank before a break or at the end
        {"line1\r\nline2\r\n\r\n", "line1\r\nline2\r\n\r\n"}, // rule 4: CR LF stays
        {"a\nb\rc", "a=0Ab=0Dc"},                             // lone LF and CR do not
        {"a \n", "a =0A"},
        {"x\r", "x=0D"},
        {"\n\r", "=0A=0D"},
        // rule 5: no line longer than 76 characters
        {A(76), A(76)},
        {A(77), A(75) + "=\r\naa"},
        {A(76) + "\r\nb", A(76) + "\r\nb"},
        {A(73) + "\xff", A(73) + "=FF"},
        {A(74) + "\xff", A(74) + "=\r\n=FF"},
        {A(73) + "\xff" + "b", A(73) + "=\r\n=FFb"},
        {A(72) + "\xff" + "b", A(72) + "=FFb"},
        {A(75) + " ", A(75) + "=\r\n=20"},
        {A(75) + " x", A(75) + "=\r\n x"},
    };
    for (const auto& [data, text] : cases) {
        SCOPED_TRACE(text);
        const std::string encoded = Str(EncodeQuotedPrintable(AsSpan(data)));
        EXPECT_EQ(encoded, text);
        EXPECT_EQ(QuotedPrintableEncodedSize(AsSpan(data)), text.size());
        ExpectDecoded(DecodeQuotedPrintable(AsSpan(encoded)), data);
    }
}

TEST_P(QuotedPrintableTest, LongLinesOfEveryKindStayWithin76Characters) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        Bytes data = round % 2 ? RandomBytes(rng, 3000) : AsciiLines(rng, 3000, 60 + round * 7);
        const std::string text = Str(EncodeQuotedPrintable(data));
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            EXPECT_LE(end - start, 76u) << "line at " << start;
            // A blank never ends a line: transport may strip it.
            if (end > start) {
                EXPECT_TRUE(text[end - 1] != ' ' && text[end - 1] != '\t');
            }
            start = end + 2;
        }
    }
}

TEST_P(QuotedPrintableTest, Decoder) {
    const std::pair<std::string, std::string> cases[] = {
        {"a=3Db=3db", "a=b=b"},                    // either case
        {"soft=\r\nbreak", "softbreak"},
        {"soft=\nbreak", "softbreak"},
        {"soft= \t\r\nbreak", "softbreak"},        // blanks after "=" came from transport
        {"trailing  \r\nx", "trailing\r\nx"},      // so did blanks at the end of a line
        {"trailing \t\nx", "trailing\nx"},
        {"end  ", "end"},
        {"=20\r\n=09", " \r\n\t"},                 // escaped blanks stay
        {"=20 \r\n", " \r\n"},
        {"a =\r\n\r\nb", "a \r\nb"},               // a blank before a soft break is not at the end
        {"caf\xe9 a\rb", "caf\xe9 a\rb"},          // other bytes pass as they are
        {"", ""},
    };
    for (const auto& [text, data] : cases) {
        SCOPED_TRACE(text);
        ExpectDecoded(DecodeQuotedPrintable(AsSpan(text)), data);
    }
}

TEST_P(QuotedPrintableTest, Errors) {
    std::mt19937 rng(3);
    const Bytes lines = AsciiLines(rng, 300);
    std::string prefix(lines.begin(), lines.end());
    std::replace(prefix.begin(), prefix.end(), '=', '+');
    const std::pair<std::string, std::size_t> cases[] = {
        {"a=", 1}, {"a=4", 1}, {"a=G1", 1}, {"a=4G", 1}, {"=\r", 0}, {"= x\r\n", 0}, {"a= ", 1},
        {prefix + "=\xff" + prefix, prefix.size()},
        {prefix + "=" , prefix.size()},
    };
    for (const auto& [text, pos] : cases) {
        SCOPED_TRACE(text);
        ExpectDecodeError(DecodeQuotedPrintable(AsSpan(text)), text, Codec::QuotedPrintable,
                          DecodeErrorKind::InvalidEscape, pos);
    }
}

} // namespace
