// Helpers for the codec tests: every test body runs on each CPU tier
// (AllTiers, TARNEX_ALL_TIERS).
#pragma once

#include "data/AllTiers.h"
#include "platform/codecs/Codecs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codectest {

using Bytes = std::vector<std::uint8_t>;

inline std::span<const std::uint8_t> AsSpan(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string Str(const platform::MemoryBlock& b) { return std::string(b.View()); }
inline Bytes ToBytes(const platform::MemoryBlock& b) { return Bytes(b.Data(), b.Data() + b.Size()); }

// The decoder's result `r` is `data`.
inline void ExpectDecoded(const platform::codecs::DecodeResult& r, std::string_view data) {
    ASSERT_TRUE(r.Ok()) << r.Error().Message();
    EXPECT_EQ(Str(r.Bytes()), data);
}

// The decoder's result `r` for `text` is the error `kind` of `codec` at `pos`,
// naming the byte there, and holds no bytes.
inline void ExpectDecodeError(const platform::codecs::DecodeResult& r, std::string_view text,
                              platform::codecs::Codec codec, platform::codecs::DecodeErrorKind kind, std::size_t pos) {
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Error().codec, codec);
    EXPECT_EQ(r.Error().kind, kind);
    EXPECT_EQ(r.Error().position, pos);
    ASSERT_LT(pos, text.size());
    EXPECT_EQ(r.Error().byte, static_cast<std::uint8_t>(text[pos]));
    EXPECT_TRUE(r.Bytes().IsAbsent());
}

inline Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// ASCII prose in lines of `width` characters separated by CR LF.
inline Bytes AsciiLines(std::mt19937& rng, std::size_t n, std::size_t width = 76) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ,.;:!?'()0123456789-_ \t=+/%&";
    Bytes b;
    b.reserve(n);
    std::size_t column = 0;
    while (b.size() < n) {
        if (column == width) {
            b.push_back('\r');
            if (b.size() < n) b.push_back('\n');
            column = 0;
            continue;
        }
        const unsigned r = rng() % 100;
        b.push_back(r < 15 ? ' ' : static_cast<std::uint8_t>(kChars[r < 90 ? rng() % 26 : rng() % (sizeof kChars - 1)]));
        ++column;
    }
    return b;
}

// Lengths worth trying: all small ones and every length near the vector block sizes.
inline std::vector<std::size_t> InterestingLengths() {
    std::vector<std::size_t> v;
    for (std::size_t n = 0; n <= 200; ++n) v.push_back(n);
    for (std::size_t base : {256u, 384u, 512u, 1024u, 4096u, 65536u})
        for (std::size_t d = 0; d <= 6; ++d) {
            v.push_back(base - d);
            v.push_back(base + d);
        }
    v.push_back(100 * 1024);
    return v;
}

} // namespace codectest
