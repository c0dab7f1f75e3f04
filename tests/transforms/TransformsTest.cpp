// Encode, decode and hash by operation tag: every tag, letter case, the
// no-match results, decoder errors as values, and round trips through the table.
#include "workbench/Transforms.h"

#include "data/AllTiers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::MemoryBlock;
using platform::String;
using platform::TextEncoding;
using namespace tarnex;
namespace Encodings = platform::Encodings;

namespace {

// These two helpers convert between text and blocks, so table rows can stay string literals.
MemoryBlock Block(std::string_view s) { return MemoryBlock::FromString(s); }
std::string Text(const MemoryBlock& b) { return std::string(b.View()); }

// The same n and seed always give the same bytes, so a failing size can be reproduced. The block
// is created uninitialised, and every byte is then written.
MemoryBlock RandomBlock(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    MemoryBlock b = MemoryBlock::Uninitialized(n);
    std::uint8_t* p = b.MutableData();
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(rng());
    return b;
}

// The decode row that undoes an encode row: "to_x" -> "from_x".
const Transform* Inverse(const Transform& encoder) {
    // substr(3) drops the three characters of "to_", so "to_base64" looks up the decode row
    // "from_base64".
    return FindTransform(TransformKind::Decode, "from_" + std::string(encoder.tag.substr(3)));
}

} // namespace

// Hash rows are only hashed. Encode rows are also decoded back from their expected text, so each
// row checks both directions.
TEST(Transforms, EveryTagComputesItsRow) {
    struct Case {
        std::string_view tag;
        std::string_view input;
        std::string_view expected;
    };
    // Digests of "abc": RFC 1321 A.5, FIPS 180-4 and FIPS 202 examples; CRC-32 check value.
    const Case hashes[] = {
        {"to_crc32", "123456789", "cbf43926"},
        {"to_md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"to_sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"to_SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"to_SHA3_256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {"to_SHA512", "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"to_SHA3_512", "abc",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    };
    // The digest comes back as hex text in a block, so it is compared as a string with the
    // published value.
    for (const Case& c : hashes) EXPECT_EQ(Text(HashData(c.tag, Block(c.input))), c.expected) << c.tag;

    const Case encodings[] = {
        {"to_base64", "foobar", "Zm9vYmFy"},           // RFC 4648 section 10
        {"to_base64", "fo", "Zm8="},
        {"to_hex", std::string_view("\x00\xab\xff" "a", 4), "00ABFF61"},  // upper case, not lower-cased
        {"to_quoted", "a=b \r\nc\xe9", "a=3Db=20\r\nc=E9"},
        {"to_url", "a b/~-._", "a%20b%2F~-._"},
    };
    for (const Case& c : encodings) {
        EXPECT_EQ(Text(EncodeData(c.tag, Block(c.input))), c.expected) << c.tag;
        // The decoder takes text (a String), not a block. Its tag is built from the encode tag:
        // "to_url" becomes "from_url".
        const auto decoded = DecodeData("from_" + std::string(c.tag.substr(3)), String::FromUtf8(c.expected));
        // Stopping here keeps Bytes() from being read off a failed result.
        ASSERT_TRUE(decoded.Ok()) << c.tag;
        EXPECT_EQ(Text(decoded.Bytes()), c.input) << c.tag;
    }
}

// The menus show these captions and carry these tags, in this order; a click
// on a button itself runs the first-named default.
TEST(Transforms, EveryOperationWithItsCaptionAndTagInMenuOrder) {
    struct Row {
        TransformKind kind;
        std::string_view caption, tag;
    };
    const Row expected[] = {
        {TransformKind::Hash, "CRC32", "to_crc32"},
        {TransformKind::Hash, "MD5", "to_md5"},
        {TransformKind::Hash, "SHA-1", "to_sha1"},
        {TransformKind::Hash, "SHA-2 256", "to_sha256"},
        {TransformKind::Hash, "SHA-3 256", "to_SHA3_256"},
        {TransformKind::Hash, "SHA-2 512", "to_sha512"},
        {TransformKind::Hash, "SHA-3 512", "to_SHA3_512"},
        {TransformKind::Encode, "to BASE64", "to_base64"},
        {TransformKind::Encode, "to HEX", "to_hex"},
        {TransformKind::Encode, "to Quoted Printable text", "to_quoted"},
        {TransformKind::Encode, "to URL encoded text", "to_url"},
        {TransformKind::Decode, "from BASE64", "from_base64"},
        {TransformKind::Decode, "from HEX", "from_hex"},
        {TransformKind::Decode, "from Quoted Printable text", "from_quoted"},
        {TransformKind::Decode, "from URL encoded text", "from_url"},
    };
    const auto all = Transforms();
    // The counts are compared first and fatally, so the loop below cannot index past the expected
    // table.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].kind, expected[i].kind) << i;
        EXPECT_EQ(all[i].caption, expected[i].caption) << i;
        EXPECT_EQ(all[i].tag, expected[i].tag) << i;
    }
    // Each kind's default is one of its rows, and for Hash it is not the first row in menu order.
    EXPECT_EQ(DefaultTransform(TransformKind::Hash).tag, "to_md5");
    EXPECT_EQ(DefaultTransform(TransformKind::Encode).tag, "to_base64");
    EXPECT_EQ(DefaultTransform(TransformKind::Decode).tag, "from_base64");
}

TEST(Transforms, TagsIgnoreLetterCase) {
    const MemoryBlock data = Block("abc");
    EXPECT_EQ(Text(HashData("to_sha256", data)), Text(HashData("to_SHA256", data)));
    EXPECT_EQ(Text(HashData("TO_sha3_512", data)), Text(HashData("to_SHA3_512", data)));
    // A tag in any mix of cases reaches the same row and gives the known digest.
    EXPECT_EQ(Text(HashData("To_Md5", data)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text(EncodeData("TO_BASE64", data)), "YWJj");
    EXPECT_EQ(Text(DecodeData("FROM_Hex", String::FromUtf8("616263")).Bytes()), "abc");

    // Distinct even without letter case, so lookup order cannot matter.
    for (const Transform& a : Transforms()) {
        for (const Transform& b : Transforms()) {
            // For every pair of distinct rows, b's tag looked up under a's kind must not find a.
            // So no tag, in any case, reaches another row, whatever the kind.
            if (&a != &b) {
                EXPECT_NE(FindTransform(a.kind, b.tag), &a) << a.tag << " / " << b.tag;
            }
        }
    }
}

TEST(Transforms, TagOfAnotherOperationOrUnknownIsNoMatch) {
    const MemoryBlock data = Block("abc");
    // An encoder with no matching tag gives an absent block rather than an empty one. The trailing
    // space, "to_sha" and the bare "base64" show that lookup neither trims, matches prefixes, nor
    // adds the "to_".
    for (std::string_view tag : {"from_base64", "to_md5", "", "to_base64 ", "to_sha", "base64"})
        EXPECT_TRUE(EncodeData(tag, data).IsAbsent()) << tag;
    for (std::string_view tag : {"to_hex", "from_hex", "", "to_sha3", "to_sha3-256"})
        EXPECT_TRUE(HashData(tag, data).IsAbsent()) << tag;
    // A decoder with no matching tag is not an error: the result is Ok and empty.
    for (std::string_view tag : {"to_base64", "to_crc32", "", "from_b64"}) {
        const auto r = DecodeData(tag, String::FromUtf8("YWJj"));
        ASSERT_TRUE(r.Ok()) << tag;
        EXPECT_EQ(r.Bytes().Size(), 0u) << tag;
    }
}

TEST(Transforms, EmptyBlockGivesEmptyTextAndZeroByteDigests) {
    // MemoryBlock(0) is a present block of size 0, unlike the default-constructed block used
    // further down.
    const MemoryBlock empty(0);
    for (const Transform& t : Transforms()) {
        if (t.kind == TransformKind::Encode) {
            const MemoryBlock out = EncodeData(t.tag, empty);
            EXPECT_TRUE(out.IsPresent()) << t.tag;
            EXPECT_EQ(out.Size(), 0u) << t.tag;
        } else if (t.kind == TransformKind::Hash) {
            const std::string hex = Text(HashData(t.tag, empty));
            // Every hash row gives non-empty lower-case hex for empty input as well.
            EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << t.tag;
            EXPECT_FALSE(hex.empty()) << t.tag;
        }
    }
    EXPECT_EQ(Text(HashData("to_md5", empty)), "d41d8cd98f00b204e9800998ecf8427e");
    // A 512-bit digest is 64 bytes, which is 128 hex digits.
    EXPECT_EQ(HashData("to_SHA3_512", empty).Size(), 128u);
    // CRC-32 is written as 8 hex digits with leading zeros kept, so hashing nothing gives eight
    // zeros.
    EXPECT_EQ(Text(HashData("to_crc32", empty)), "00000000");

    // Callers pass a present block; an absent one reads as empty rather than failing.
    EXPECT_EQ(Text(HashData("to_md5", MemoryBlock())), "d41d8cd98f00b204e9800998ecf8427e");
    // An absent input still gives a present, empty encoded block.
    EXPECT_TRUE(EncodeData("to_hex", MemoryBlock()).IsPresent());
}

TEST(Transforms, DigestsAreLowerCaseAndHexIsNot) {
    // With 1000 random bytes, the digests and the hex text span enough values that letters turn up
    // in them.
    const MemoryBlock data = RandomBlock(1000, 5);
    for (const Transform& t : Transforms()) {
        if (t.kind != TransformKind::Hash) continue;
        const std::string hex = Text(HashData(t.tag, data));
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << t.tag;
    }
    const std::string hex = Text(EncodeData("to_hex", data));
    // The hex encoder writes upper-case letters only, and the next check makes sure at least one
    // letter is there, so this check is not passed vacuously.
    EXPECT_EQ(hex.find_first_of("abcdef"), std::string::npos);
    EXPECT_NE(hex.find_first_of("ABCDEF"), std::string::npos);
}

TEST(Transforms, Base64WrapsAt76Columns) {
    // 57 bytes are 19 groups of three, giving 76 characters, exactly one line with no break after
    // it.
    EXPECT_EQ(EncodeData("to_base64", RandomBlock(57, 1)).Size(), 76u);  // one full line, no break
    const MemoryBlock data = RandomBlock(1000, 2);
    // 1000 bytes fill 334 groups (the last one padded), which gives 1336 characters. That is 17
    // full lines of 76 plus 44 characters, with lines separated by CR LF.
    const std::string text = Text(EncodeData("to_base64", data));
    std::vector<std::string> lines;
    // The text is split on CR LF: each line runs to the next break, and the last line runs to the
    // end of the text.
    for (std::size_t pos = 0;;) {
        const std::size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 18u);  // 1336 characters
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76u) << i;
    // 1336 - 17 * 76 = 44 characters are left for the last line.
    EXPECT_EQ(lines.back().size(), 1336u - 17 * 76);
    EXPECT_EQ(text.find('\n', text.size() - 1), std::string::npos);  // nothing after the last line
}

// Every CPU tier's codecs must give the same text, and each tier's decoder must
// give the input back; tiers the CPU lacks are skipped.
class TransformsOnTiers : public AllTiers {};
// This instantiates TransformsOnTiers for the vector tiers only; the plain path is the reference
// each tier is compared with.
TARNEX_VECTOR_TIERS(TransformsOnTiers);

TEST_P(TransformsOnTiers, EveryEncoderRoundTripsThroughItsDecoderAndMatchesThePlainPath) {
    // The bool plain indexes this array: false is the tier under test, true is Plain.
    const platform::cpu::Tier tiersTried[] = {GetParam(), platform::cpu::Tier::Plain};
    for (const Transform& t : Transforms()) {
        if (t.kind != TransformKind::Encode) continue;
        const Transform* inverse = Inverse(t);
        ASSERT_NE(inverse, nullptr) << t.tag;
        // The sizes cover empty input, one and two bytes (partial groups), a full group, exactly
        // one base64 line (57), one byte over it (58), and larger inputs up to 100 KiB.
        for (std::size_t size : {0u, 1u, 2u, 3u, 57u, 58u, 76u, 1000u, 100u * 1024}) {
            // The seed comes from the size, so each size gets its own bytes.
            const MemoryBlock data = RandomBlock(size, static_cast<std::uint32_t>(size) + 17);
            MemoryBlock encoded[2];
            for (bool plain : {false, true}) {
                // Both the encode and the decode run inside On, so both use the same tier, and the
                // decoder's result is what On returns.
                const auto decoded = tiers::On(tiersTried[plain], [&] {
                    encoded[plain] = EncodeData(t.tag, data);
                    // The encoded block is wrapped as a String, because decoders read text.
                    return DecodeData(inverse->tag, String(encoded[plain]));
                });
                ASSERT_TRUE(decoded.Ok()) << t.tag << " " << size << " plain " << plain << ": "
                                          << decoded.Error().Message();
                EXPECT_TRUE(decoded.Bytes().ContentEquals(data)) << t.tag << " " << size << " plain " << plain;
            }
            // The tier under test and the plain path must produce byte-identical text, not merely
            // text that decodes to the same bytes.
            EXPECT_TRUE(encoded[0].ContentEquals(encoded[1])) << t.tag << " " << size;
        }
    }
}

TEST(Transforms, TextHeldInAnyEncodingDecodesToTheSameBytes) {
    const MemoryBlock data = RandomBlock(300, 9);
    // The default TextEncoding() is one of the encodings tried, along with multi-byte ones where
    // each character takes two or four bytes.
    const TextEncoding encodings[] = {TextEncoding(), Encodings::UTF8(), Encodings::ANSI(), Encodings::ASCII(),
                                      Encodings::UTF16(), Encodings::UTF32BE()};
    for (const Transform& t : Transforms()) {
        if (t.kind != TransformKind::Encode) continue;
        // The encoded output is read as UTF-8 and then converted into each encoding, so the
        // decoder has to work on characters rather than on raw bytes.
        const String text(EncodeData(t.tag, data), Encodings::UTF8());
        for (const TextEncoding& e : encodings) {
            const auto r = DecodeData(Inverse(t)->tag, text.ConvertEncoding(e));
            ASSERT_TRUE(r.Ok()) << t.tag;
            EXPECT_TRUE(r.Bytes().ContentEquals(data)) << t.tag;
        }
    }
}

TEST(Transforms, TextHeldInUtf16OrUtf32IsDecodedByCharacter) {
    for (const TextEncoding& e : {Encodings::UTF16LE(), Encodings::UTF16BE(), Encodings::UTF32LE()}) {
        // Each character becomes two or four bytes here, and the CR LF between the two groups must
        // be skipped rather than reported as a bad character.
        const String text = String::FromUtf8("YWJj\r\nZGVm").ConvertEncoding(e);
        const auto r = DecodeData("from_base64", text);
        ASSERT_TRUE(r.Ok()) << r.Error().Message();
        EXPECT_EQ(Text(r.Bytes()), "abcdef");
    }
}

TEST(Transforms, DecoderErrorsAreValuesWithPosition) {
    using platform::codecs::DecodeErrorKind;
    struct Case {
        std::string_view tag;
        std::string_view text;
        DecodeErrorKind kind;
        std::size_t position;
    };
    // Positions are counted from 0 and point at the offending character: '*' at 4, the data after
    // "==" at 4, 'G' at 4, the lone last hex digit at 2, and '=' or '%' where an escape begins.
    const Case cases[] = {
        {"from_base64", "YWJj*ZGVm", DecodeErrorKind::InvalidCharacter, 4},
        {"from_base64", "YQ==YQ", DecodeErrorKind::DataAfterPadding, 4},
        {"from_hex", "6162G3", DecodeErrorKind::InvalidCharacter, 4},
        {"from_hex", "616", DecodeErrorKind::OddDigitCount, 2},
        {"from_quoted", "ab=4", DecodeErrorKind::InvalidEscape, 2},
        {"from_url", "a%2", DecodeErrorKind::InvalidEscape, 1},
        {"from_url", "%zz", DecodeErrorKind::InvalidEscape, 0},
    };
    for (const Case& c : cases) {
        const auto r = DecodeData(c.tag, String::FromUtf8(c.text));
        ASSERT_FALSE(r.Ok()) << c.tag << " " << c.text;
        EXPECT_EQ(r.Error().kind, c.kind) << c.tag << " " << c.text;
        EXPECT_EQ(r.Error().position, c.position) << c.tag << " " << c.text;
        // Every error also carries a non-empty message next to its kind and position.
        EXPECT_FALSE(r.Error().Message().empty());
    }
}
