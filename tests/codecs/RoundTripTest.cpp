/*
 * Runs every codec through encode then decode over many lengths and inputs, and checks that each
 * vector tier matches the plain path on encoded text, decoded bytes and errors. The inputs include
 * text damaged by inserted noise and text built from tokens that stress escapes and line handling.
 * The shared kCodecs table binds a name to an encode and a decode function, and all the tests loop
 * over it. A last test checks the size helpers against what the encoders write.
 */
#include "CodecTestSupport.h"

#include <cstring>
#include <functional>

using namespace platform::codecs;
using namespace codectest;

namespace {

// std::function lets one table hold plain function names as well as lambdas that fix the base64
// line width.
struct CodecPair {
    const char* name;
    std::function<platform::MemoryBlock(std::span<const std::uint8_t>)> encode;
    std::function<DecodeResult(std::span<const std::uint8_t>)> decode;
};

// Base64 appears three times; a width of 5 is not a multiple of the 4-character group, so line
// breaks fall inside groups.
const CodecPair kCodecs[] = {
    {"base64", [](auto d) { return EncodeBase64(d); }, DecodeBase64},
    {"base64/76", [](auto d) { return EncodeBase64(d, kBase64MimeLineWidth); }, DecodeBase64},
    {"base64/5", [](auto d) { return EncodeBase64(d, 5); }, DecodeBase64},
    {"hex", EncodeHex, DecodeHex},
    {"quoted-printable", EncodeQuotedPrintable, DecodeQuotedPrintable},
    {"url", EncodeURLComponent, DecodeURLComponent},
};

class RoundTripTest : public AllTiers {};
TARNEX_ALL_TIERS(RoundTripTest);

TEST_P(RoundTripTest, RandomBytesAndTextOfEveryInterestingLength) {
    std::mt19937 rng(20240601);
    for (const std::size_t n : InterestingLengths()) {
        // Each length gets both random bytes and CR LF separated ASCII lines.
        const Bytes inputs[] = {RandomBytes(rng, n), AsciiLines(rng, n)};
        for (const Bytes& data : inputs) {
            for (const CodecPair& codec : kCodecs) {
                const platform::MemoryBlock text = codec.encode(data);
                ASSERT_TRUE(text.IsPresent());
                const DecodeResult back = codec.decode(text.Span());
                ASSERT_TRUE(back.Ok()) << codec.name << " n=" << n << ": " << back.Error().Message();
                ASSERT_EQ(ToBytes(back.Bytes()), data) << codec.name << " n=" << n;
            }
        }
    }
}

// Each vector tier against the plain path.
class TierAgreement : public AllTiers {};
TARNEX_VECTOR_TIERS(TierAgreement);

// Vector and plain path agree byte for byte, on output and on every error, for clean and damaged text.
TEST_P(TierAgreement, VectorAndPlainPathsAgree) {
    std::mt19937 rng(99);
    // Runs fn once with the tier forced to Plain, then once on the current tier, and returns the
    // pair as (current, plain).
    auto both = [](auto&& fn) {
        auto plain = tiers::On(platform::cpu::Tier::Plain, fn);
        return std::make_pair(fn(), plain);
    };
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = rng() % 3000;
        const Bytes data = round % 3 == 0 ? RandomBytes(rng, n) : AsciiLines(rng, n, 40 + rng() % 80);
        for (const CodecPair& codec : kCodecs) {
            const auto [fastText, plainText] = both([&] { return codec.encode(data); });
            ASSERT_TRUE(fastText.ContentEquals(plainText)) << codec.name << " round " << round;
            // Damage the text: drop in blank space, stray characters, padding, escapes.
            Bytes text = ToBytes(fastText);
            // sizeof kNoise - 1 drops only the terminating null; the embedded \x00 stays a
            // candidate.
            static constexpr char kNoise[] = " \t\r\n=%\x80\x00G-_+/0aF";
            // 0 to 3 inserted bytes, so one round in four decodes undamaged text; an empty
            // encoding gets no edits.
            const int edits = round % 4;
            for (int e = 0; e < edits && !text.empty(); ++e)
                text.insert(text.begin() + rng() % (text.size() + 1),
                            static_cast<std::uint8_t>(kNoise[rng() % (sizeof kNoise - 1)]));
            const auto [fast, plain] = both([&] { return codec.decode(text); });
            // When decoding fails, both paths must report the same error, compared with
            // operator==, not merely both fail.
            ASSERT_EQ(fast.Ok(), plain.Ok()) << codec.name << " round " << round;
            if (fast.Ok())
                ASSERT_TRUE(fast.Bytes().ContentEquals(plain.Bytes())) << codec.name << " round " << round;
            else
                ASSERT_EQ(fast.Error(), plain.Error()) << codec.name << " round " << round;
        }
    }
}

// Text dense in what makes a vector block hand over to the plain path: escapes
// cut by the block end, soft breaks, blanks before line breaks.
TEST_P(TierAgreement, DecodersAgreeOnTextDenseInSpecialCases) {
    std::mt19937 rng(11);
    // Malformed tokens come last, and only every fifth text has them.
    static const std::vector<std::string> qpTokens = {" ", "\t", "  ", "\r\n", "\n", "\r", "=20", "=09", "=\r\n",
                                                      "= \n", "=3d", "abc", "xyz", "word", "=4"};
    // The last three URL tokens, "%2", "%" and "%%41", are the malformed ones passed as 3 below.
    static const std::vector<std::string> urlTokens = {"%20", "abc", "x", "+", " ", "%7e", "%0D%0A", "%2", "%", "%%41"};
    auto build = [&](const std::vector<std::string>& tokens, std::size_t malformed, bool withMalformed,
                     std::size_t length) {
        const std::size_t count = withMalformed ? tokens.size() : tokens.size() - malformed;
        Bytes text;
        while (text.size() < length) {
            const std::string& t = tokens[rng() % count];
            text.insert(text.end(), t.begin(), t.end());
        }
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        const std::size_t length = 100 + rng() % 1500;
        const bool malformed = round % 5 == 0;
        const Bytes qp = build(qpTokens, 1, malformed, length);
        const Bytes url = build(urlTokens, 3, malformed, length);
        // Escapes alone, with a few broken by overwriting a byte.
        const Bytes urlMixed = [&] {
            Bytes t = build(urlTokens, urlTokens.size() - 1, false, length);
            for (int k = 0; k < 3; ++k) t[rng() % t.size()] = 'g';
            return t;
        }();
        for (const auto& [text, decode] : {std::pair{&qp, &DecodeQuotedPrintable}, std::pair{&url, &DecodeURLComponent},
                                           std::pair{&urlMixed, &DecodeURLComponent}}) {
            const DecodeResult plain = tiers::On(platform::cpu::Tier::Plain, [&] { return decode(*text); });
            const DecodeResult fast = decode(*text);
            ASSERT_EQ(fast.Ok(), plain.Ok()) << "round " << round;
            if (fast.Ok())
                ASSERT_TRUE(fast.Bytes().ContentEquals(plain.Bytes())) << "round " << round;
            else
                ASSERT_EQ(fast.Error(), plain.Error()) << "round " << round;
        }
    }
}

// A plain TEST, not run per tier.
TEST(CodecKernels, SizeFunctionsBoundWhatTheKernelsWrite) {
    std::mt19937 rng(5);
    for (const std::size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 1000u}) {
        const Bytes data = RandomBytes(rng, n);
        EXPECT_EQ(Base64EncodedSize(n, 76), EncodeBase64(data, 76).Size());
        EXPECT_LE(QuotedPrintableEncodedSize(data), QuotedPrintableEncodedMaxSize(n));
        EXPECT_LE(URLComponentEncodedSize(data), URLComponentEncodedMaxSize(n));
        const platform::MemoryBlock b64 = EncodeBase64(data);
        EXPECT_GE(Base64DecodedMaxSize(b64.Size()), n);
        // Unpadded text can decode to more than a whole-group estimate.
        const std::size_t unpadded = b64.Size() - (n % 3 ? 3 - n % 3 : 0);
        EXPECT_GE(Base64DecodedMaxSize(unpadded), n);
    }
    // The worst case for quoted-printable: every byte escaped.
    const Bytes high(10000, 0xff);
    EXPECT_LE(QuotedPrintableEncodedSize(high), QuotedPrintableEncodedMaxSize(high.size()));
}

} // namespace
