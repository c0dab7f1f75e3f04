/*
 * Checks the URL component codec on each CPU tier: RFC 3986 encoding together with the predicted
 * encoded size, decoding that accepts either hex case and passes '+' and other unescaped bytes
 * through, and the position of each bad escape. A second fixture, run only on vector tiers,
 * compares the vector encoder with the plain one for every byte value at each of the first 96
 * positions of a buffer, and for runs of lengths up to 300.
 */
#include "CodecTestSupport.h"

using namespace platform::codecs;
using namespace codectest;

namespace {

class UrlTest : public AllTiers {};
TARNEX_ALL_TIERS(UrlTest);

// RFC 3986 sections 2.1 to 2.4: unreserved characters stay, all else is %XX.
TEST_P(UrlTest, Encoder) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Hello World", "Hello%20World"},
        {":/?#[]@!$&'()*+,;=", "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {"%", "%25"},
        {"\xc3\xa7", "%C3%A7"},  // section 2.5: UTF-8 octets
        {std::string("\x00\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const auto& [data, text] : cases) {
        EXPECT_EQ(Str(EncodeURLComponent(AsSpan(data))), text);
        EXPECT_EQ(URLComponentEncodedSize(AsSpan(data)), text.size());
    }
}

TEST_P(UrlTest, Decoder) {
    const std::pair<std::string, std::string> cases[] = {
        {"%7e%7E", "~~"},  // section 6.2.2.1: either case
        {"a+b", "a+b"},    // "+" is no blank
        {"%C3%A7", "\xc3\xa7"},
        {"caf\xc3\xa9 /?", "caf\xc3\xa9 /?"},
        {"%25%32%35", "%25"},
        {"", ""},
    };
    for (const auto& [text, data] : cases) {
        ExpectDecoded(DecodeURLComponent(AsSpan(text)), data);
    }
}

TEST_P(UrlTest, Errors) {
    // pre is 73 characters, 70 'a' plus one valid escape, so the faults after two copies sit at
    // 146.
    const std::string pre = std::string(70, 'a') + "%20";
    // The position is that of the '%' that starts the bad escape: in "%4%41" the '%' at 0 is
    // followed by '4' and '%', and in 63 'a' plus "%4" the escape is cut off by the end of the
    // text at 63.
    const std::pair<std::string, std::size_t> cases[] = {
        {"%", 0}, {"a%4", 1}, {"%G0", 0}, {"%4G", 0}, {"a%%41", 1}, {"%4%41", 0},
        {pre + pre + "%2" + "-" + pre, 2 * pre.size()},
        {pre + pre + "%", 2 * pre.size()},
        {std::string(63, 'a') + "%4", 63},
    };
    for (const auto& [text, pos] : cases) {
        SCOPED_TRACE(text);
        ExpectDecodeError(DecodeURLComponent(AsSpan(text)), text, Codec::Url, DecodeErrorKind::InvalidEscape, pos);
    }
}

// The vector encoders against the plain one: every byte value in every lane of
// a block, blocks with no escapes and with nothing but escapes, lengths around
// the block sizes.
class UrlTierAgreement : public AllTiers {};
TARNEX_VECTOR_TIERS(UrlTierAgreement);

TEST_P(UrlTierAgreement, EncoderAgreesWithThePlainPath) {
    auto agree = [](const Bytes& data, const std::string& what) {
        const platform::MemoryBlock fast = EncodeURLComponent(data);
        const platform::MemoryBlock plain =
            tiers::On(platform::cpu::Tier::Plain, [&] { return EncodeURLComponent(data); });
        ASSERT_TRUE(fast.ContentEquals(plain)) << what;
        ASSERT_EQ(URLComponentEncodedSize(data), plain.Size()) << what;
    };
    // 'a' is unreserved and ' ' is always escaped, so the byte under test sits among bytes that
    // stay and, in the second pass, among bytes that grow to three.
    const std::pair<const char*, std::uint8_t> backgrounds[] = {{"unreserved", 'a'}, {"escaped", ' '}};
    for (const auto& [name, fill] : backgrounds)
        for (unsigned byte = 0; byte < 256; ++byte)
            for (std::size_t lane = 0; lane < 96; ++lane) {
                // 160 bytes leave at least 64 more after the highest tested position, 95.
                Bytes data(160, fill);
                data[lane] = static_cast<std::uint8_t>(byte);
                agree(data, std::string(name) + " byte " + std::to_string(byte) + " lane " + std::to_string(lane));
            }
    std::mt19937 rng(3);
    for (std::size_t n = 0; n <= 300; ++n) {
        agree(Bytes(n, 'x'), "no escapes, n=" + std::to_string(n));
        // 0xC3 is not unreserved, so every byte of this input is escaped.
        agree(Bytes(n, 0xC3), "all escaped, n=" + std::to_string(n));
        agree(RandomBytes(rng, n), "random, n=" + std::to_string(n));
    }
}

} // namespace
