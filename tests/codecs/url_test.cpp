/*
 * Checks the URL component codec on each CPU tier with the same vectors as UrlTest.cpp, but
 * examines each DecodeResult inline rather than through the support helpers. Encoding is checked
 * for text and predicted size, decoding for the exact bytes, and bad input for codec, kind,
 * position and the byte named.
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
        const DecodeResult r = DecodeURLComponent(AsSpan(text));
        ASSERT_TRUE(r.Ok()) << r.Error().Message();
        EXPECT_EQ(Str(r.Bytes()), data);
    }
}

TEST_P(UrlTest, Errors) {
    const std::string pre = std::string(70, 'a') + "%20";
    const std::pair<std::string, std::size_t> cases[] = {
        {"%", 0}, {"a%4", 1}, {"%G0", 0}, {"%4G", 0}, {"a%%41", 1}, {"%4%41", 0},
        {pre + pre + "%2" + "-" + pre, 2 * pre.size()},
        {pre + pre + "%", 2 * pre.size()},
        {std::string(63, 'a') + "%4", 63},
    };
    for (const auto& [text, pos] : cases) {
        SCOPED_TRACE(text);
        const DecodeResult r = DecodeURLComponent(AsSpan(text));
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().codec, Codec::Url);
        EXPECT_EQ(r.Error().kind, DecodeErrorKind::InvalidEscape);
        EXPECT_EQ(r.Error().position, pos);
        // Every case places its error at a '%' that starts the bad escape, so the named byte is
        // '%' in each one.
        EXPECT_EQ(r.Error().byte, '%');
    }
}

} // namespace
