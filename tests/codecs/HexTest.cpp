/*
 * Checks the hexadecimal codec on each CPU tier: base16 vectors in both directions, a decoder that
 * accepts either letter case and whitespace anywhere between digits, and the exact error kind and
 * position for bad input. The decode checks go through ExpectDecoded and ExpectDecodeError from
 * the support header, so each error is also checked for the byte it names and for holding no
 * bytes.
 */
#include "CodecTestSupport.h"

using namespace platform::codecs;
using namespace codectest;

namespace {

class HexTest : public AllTiers {};
TARNEX_ALL_TIERS(HexTest);

// RFC 4648 section 10 (base16).
TEST_P(HexTest, Rfc4648VectorsInUpperCase) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "66"}, {"fo", "666F"}, {"foo", "666F6F"},
        {"foob", "666F6F62"}, {"fooba", "666F6F6261"}, {"foobar", "666F6F626172"},
    };
    for (const auto& [data, text] : vectors) {
        EXPECT_EQ(Str(EncodeHex(AsSpan(data))), text);
        const DecodeResult r = DecodeHex(AsSpan(text));
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(Str(r.Bytes()), data);
    }
    // Every byte value, on both sides of a vector block.
    Bytes all(256);
    // All 256 byte values in order; each becomes two digits, so byte 0x9A starts at text offset 2
    // * 0x9A = 308.
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    const std::string text = Str(EncodeHex(all));
    EXPECT_EQ(text.substr(0, 8), "00010203");
    EXPECT_EQ(text.substr(text.size() - 8), "FCFDFEFF");
    EXPECT_EQ(text.substr(2 * 0x9A, 2), "9A");
}

TEST_P(HexTest, DecoderTakesEitherCaseAndSkipsWhitespace) {
    const std::pair<std::string, std::string> cases[] = {
        {"deADbeEF", "\xde\xad\xbe\xef"},
        {" de ad\r\nbe\tef\n", "\xde\xad\xbe\xef"},
        {"d e a d", "\xde\xad"},  // a pair may be split by whitespace
        {" \r\n", ""},
        {std::string(100, 'a') + "\n" + std::string(100, 'B'), std::string(50, '\xaa') + std::string(50, '\xbb')},
    };
    for (const auto& [text, data] : cases) {
        ExpectDecoded(DecodeHex(AsSpan(text)), data);
    }
}

TEST_P(HexTest, Errors) {
    struct Case { std::string text; DecodeErrorKind kind; std::size_t pos; };
    // 130 zeros form 65 complete pairs, so each fault placed after this run sits far from the
    // start of the text.
    const std::string block(130, '0');
    // An odd-count error points at the last, unpaired digit even across whitespace: in "12 3 "
    // that is the '3' at 3, and 129 zeros, a blank, then 130 zeros give 259 digits, so the error
    // is at 259.
    const Case cases[] = {
        {"0g", DecodeErrorKind::InvalidCharacter, 1},
        {"0x12", DecodeErrorKind::InvalidCharacter, 1},
        {"12\xc3\xa9", DecodeErrorKind::InvalidCharacter, 2},
        {"A", DecodeErrorKind::OddDigitCount, 0},
        {"12 3 ", DecodeErrorKind::OddDigitCount, 3},
        {block + "-" + block, DecodeErrorKind::InvalidCharacter, 130},
        {block + "1", DecodeErrorKind::OddDigitCount, 130},
        {block.substr(1) + " " + block, DecodeErrorKind::OddDigitCount, 259},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectDecodeError(DecodeHex(AsSpan(c.text)), c.text, Codec::Hex, c.kind, c.pos);
    }
}

} // namespace
