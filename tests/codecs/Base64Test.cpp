/*
 * Checks the Base64 encoder and decoder of platform::codecs on each CPU tier that Base64Test runs
 * with: the published vectors, CRLF line wrapping, the lenient inputs the decoder accepts, and the
 * kind and zero-based position of each error. Vector tiers are checked against the plain tier on
 * large wrapped texts with faults put into them. A last test checks the one-based messages that
 * several decoders build from their errors.
 */
#include "CodecTestSupport.h"

using namespace platform::codecs;
using namespace codectest;
using platform::cpu::Tier;

namespace {

class Base64Test : public AllTiers {};
TARNEX_ALL_TIERS(Base64Test);

// RFC 4648 section 10.
struct Vector { const char* data; const char* text; };
constexpr Vector kRfc4648[] = {
    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST_P(Base64Test, Rfc4648Vectors) {
    for (const auto& v : kRfc4648) {
        SCOPED_TRACE(v.data);
        EXPECT_EQ(Str(EncodeBase64(AsSpan(v.data))), v.text);
        // Every vector is shorter than a MIME line, so wrapping leaves it as is; the decoded bytes
        // must be present even for the empty text.
        EXPECT_EQ(Str(EncodeBase64(AsSpan(v.data), kBase64MimeLineWidth)), v.text);
        const DecodeResult r = DecodeBase64(AsSpan(v.text));
        ASSERT_TRUE(r.Ok());
        EXPECT_TRUE(r.Bytes().IsPresent());
        EXPECT_EQ(Str(r.Bytes()), v.data);
    }
}

TEST_P(Base64Test, WrapsWithCrLfAndNothingAfterTheLastLine) {
    // Each 57 bytes are 19 groups of three and so 76 characters.
    std::string data(57 * 3, 'x');  // exactly three 76-character lines
    const std::string line = Str(EncodeBase64(AsSpan(data.substr(0, 57))));
    ASSERT_EQ(line.size(), 76u);
    // Lines are joined by CR LF, with none after the last one.
    EXPECT_EQ(Str(EncodeBase64(AsSpan(data), 76)), line + "\r\n" + line + "\r\n" + line);

    data += "xy";  // a short fourth line with padding
    const std::string wrapped = Str(EncodeBase64(AsSpan(data), 76));
    EXPECT_EQ(wrapped.substr(wrapped.size() - 6), "\r\neHk=");
    // "xy" adds a two-byte group, padded to four characters on a fourth line; Base64EncodedSize
    // must predict the wrapped length exactly.
    EXPECT_EQ(wrapped.size(), Base64EncodedSize(data.size(), 76));

    // A width that splits groups breaks lines at the same column all the same.
    EXPECT_EQ(Str(EncodeBase64(AsSpan("foobar"), 5)), "Zm9vY\r\nmFy");
    EXPECT_EQ(Str(EncodeBase64(AsSpan("foobar"), 4)), "Zm9v\r\nYmFy");
    // Width 8 equals the whole output, so no break is put in.
    EXPECT_EQ(Str(EncodeBase64(AsSpan("foobar"), 8)), "Zm9vYmFy");
}

TEST_P(Base64Test, DecoderIsLenientWhereAllowed) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Z m 9\tv Y\nm F\r y ", "foobar"},  // blank space anywhere
        {"Zg", "f"},                           // missing padding
        {"Zm8", "fo"},
        {"Zg=", "f"},                          // partial padding
        {"Zg==\r\n  ", "f"},                   // blank space after padding
        {"Zm8=\n", "fo"},
        {"-_-_", "\xfb\xff\xbf"},              // URL-safe alphabet
        {"+/+/", "\xfb\xff\xbf"},
        {"\r\n \t", ""},
    };
    for (const auto& [text, data] : cases) {
        SCOPED_TRACE(text);
        ExpectDecoded(DecodeBase64(AsSpan(text)), data);
    }
}

TEST_P(Base64Test, ErrorsNameKindPositionAndByte) {
    // Positions here are zero-based byte offsets; an invalid byte after padding, as in "Zg==.", is
    // reported as InvalidCharacter rather than DataAfterPadding.
    struct Case { std::string text; DecodeErrorKind kind; std::size_t pos; };
    const std::string longValid(200, 'A');  // puts the fault behind a vector block
    // The 200 'A's are 50 whole groups: "\r\n!" puts '!' at 202, a lone 'A' before '=' makes the
    // padding misplaced at 201, "AB==" ends its padding at 204 where data follows, and a final
    // lone 'A' is an incomplete group at 200.
    const Case cases[] = {
        {"Zm9v%mFy", DecodeErrorKind::InvalidCharacter, 4},
        {"Zm9vYmF\x80", DecodeErrorKind::InvalidCharacter, 7},
        {std::string("Zm9v\0YmFy", 9), DecodeErrorKind::InvalidCharacter, 4},
        {"Zg==Zg==", DecodeErrorKind::DataAfterPadding, 4},
        {"Zg===", DecodeErrorKind::DataAfterPadding, 4},
        {"Zm8==", DecodeErrorKind::DataAfterPadding, 4},
        {"Zg== x", DecodeErrorKind::DataAfterPadding, 5},
        {"Zg==.", DecodeErrorKind::InvalidCharacter, 4},
        {"=", DecodeErrorKind::MisplacedPadding, 0},
        {"Zm9vZ===", DecodeErrorKind::MisplacedPadding, 5},
        {"Z", DecodeErrorKind::IncompleteGroup, 0},
        {"Zm9v\r\nY \r\n", DecodeErrorKind::IncompleteGroup, 6},
        {longValid + "\r\n!" + longValid, DecodeErrorKind::InvalidCharacter, 202},
        {longValid + "A=" + longValid, DecodeErrorKind::MisplacedPadding, 201},
        {longValid + "AB==" + longValid, DecodeErrorKind::DataAfterPadding, 204},
        {longValid + "A", DecodeErrorKind::IncompleteGroup, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectDecodeError(DecodeBase64(AsSpan(c.text)), c.text, Codec::Base64, c.kind, c.pos);
    }
}

// Faults and odd lines in the middle of MIME text, in either line of a pair the
// vector tiers decode together: the same as on the plain path.
TEST_P(Base64Test, MimeTextsMatchThePlainPath) {
    // The fixed seed gives the same data on every run; 20000 bytes leave a padded group at the end
    // and 20001 bytes none.
    std::mt19937 rng(7);
    for (std::size_t size : {std::size_t{20000}, std::size_t{20001}}) {
        const Bytes data = RandomBytes(rng, size);
        for (std::size_t width : {76u, 72u}) {
            const Bytes text = ToBytes(EncodeBase64(data, width));
            EXPECT_EQ(text, tiers::On(Tier::Plain, [&] { return ToBytes(EncodeBase64(data, width)); })) << width;
        }
        const std::string wrapped = Str(EncodeBase64(data, 76));
        struct Edit { std::size_t at, erase; const char* insert; };
        std::vector<Edit> edits = {{0, 0, ""}, {wrapped.size() - 3, 3, ""}};  // as it is; a part group at the end
        // Wrapped lines are 78 characters with CR LF, so these are the starts of a line near the
        // middle and of the next; for 20000 bytes the text is 350 lines of 78 plus 68 characters,
        // 27368 in all, and 27368 / 78 = 350, / 2 = 175, × 78 = 13650 and 13728. Offsets 76 and 77
        // within a line are its CR and LF.
        for (std::size_t line : {wrapped.size() / 78 / 2 * 78, wrapped.size() / 78 / 2 * 78 + 78}) {
            const Edit atLine[] = {
                {line + 5, 1, "!"},    // faults: early in the line
                {line + 30, 1, "!"},
                {line + 70, 1, "!"},   // in its last 12 characters
                {line + 77, 1, "*"},   // in place of the LF
                {line + 76, 1, " "},   // a blank in place of the CR
                {line + 40, 0, " "},   // a blank inside the line
                {line + 76, 2, ""},    // two lines run together
                {line + 10, 1, "-"},   // the URL-safe alphabet
                {line + 20, 0, "="},   // padding inside the text
            };
            edits.insert(edits.end(), std::begin(atLine), std::end(atLine));
        }
        for (const Edit& e : edits) {
            SCOPED_TRACE(testing::Message() << size << " bytes, edit at " << e.at);
            const std::string text = std::string(wrapped).replace(e.at, e.erase, e.insert);
            const DecodeResult r = DecodeBase64(AsSpan(text));
            // tiers::On runs the same decode on the plain tier, whose result or error kind and
            // position are the reference.
            const DecodeResult plain = tiers::On(Tier::Plain, [&] { return DecodeBase64(AsSpan(text)); });
            ASSERT_EQ(r.Ok(), plain.Ok());
            if (r.Ok()) {
                EXPECT_TRUE(ToBytes(r.Bytes()) == ToBytes(plain.Bytes()));
            } else {
                EXPECT_EQ(r.Error().kind, plain.Error().kind);
                EXPECT_EQ(r.Error().position, plain.Error().position);
            }
        }
    }
}

// Messages count from one: the '%' at index 12 is position 13 and the 'Z' at index 4 after "Zg=="
// is position 5; a byte that cannot be printed is shown in hex.
TEST(DecodeErrorMessage, CountsFromOneAndShowsUnprintableBytesInHex) {
    const std::string text = "Zm9vYmFyZm9v%mFy";
    EXPECT_EQ(DecodeBase64(AsSpan(text)).Error().Message(), "character '%' at position 13 is not Base64");
    EXPECT_EQ(DecodeBase64(AsSpan("Zm\x07v")).Error().Message(), "character 0x07 at position 3 is not Base64");
    EXPECT_EQ(DecodeHex(AsSpan("0G")).Error().Message(), "character 'G' at position 2 is not a hexadecimal digit");
    EXPECT_EQ(DecodeHex(AsSpan("ABC")).Error().Message(),
              "character 'C' at position 3 is a hexadecimal digit without a partner");
    EXPECT_EQ(DecodeURLComponent(AsSpan("a%2")).Error().Message(),
              "character '%' at position 2 is not followed by two hexadecimal digits");
    EXPECT_EQ(DecodeQuotedPrintable(AsSpan("a=\xff")).Error().Message(),
              "character '=' at position 2 is not followed by two hexadecimal digits or a line break");
    EXPECT_EQ(DecodeBase64(AsSpan("Zg==Zg")).Error().Message(), "character 'Z' at position 5 follows the Base64 padding");
}

} // namespace
