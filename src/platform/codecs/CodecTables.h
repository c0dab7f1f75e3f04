// Lookup tables and small helpers shared by the codecs (internal).
#pragma once

#include "platform/codecs/DecodeResult.h"
#include "platform/data/Hex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace platform::codecs::detail {

using platform::kHexDigitsUpper;
using platform::WriteHexByte;
inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a hexadecimal digit of either case, or -1.
inline constexpr std::array<std::int8_t, 256> kHexValue = [] {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        t['A' + i] = static_cast<std::int8_t>(10 + i);
        t['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return t;
}();

// For each value of 2 * kBits bits, its two characters of `alphabet` (one per
// kBits), the first in the low byte: encoders write them as one word.
template <unsigned kBits>
constexpr std::array<std::uint16_t, std::size_t(1) << 2 * kBits> CharacterPairs(const char* alphabet) {
    std::array<std::uint16_t, std::size_t(1) << 2 * kBits> t{};
    for (unsigned v = 0; v < t.size(); ++v)
        t[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(alphabet[v >> kBits])
                                          | static_cast<unsigned char>(alphabet[v & ((1u << kBits) - 1)]) << 8);
    return t;
}

// Base64 character classes beyond the 64 digit values.
inline constexpr std::uint8_t kB64Space = 0xFE;    // CR, LF, blank, tab: skipped
inline constexpr std::uint8_t kB64Pad = 0xFD;      // "="
inline constexpr std::uint8_t kB64Invalid = 0xFF;

inline constexpr std::array<std::uint8_t, 256> kBase64Value = [] {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kB64Invalid;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::uint8_t>(i);
    t['-'] = 62;  // URL-safe alphabet
    t['_'] = 63;
    t['\r'] = t['\n'] = t[' '] = t['\t'] = kB64Space;
    t['='] = kB64Pad;
    return t;
}();

// RFC 3986 unreserved characters.
inline constexpr std::array<bool, 256> kUrlUnreserved = [] {
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    t['-'] = t['.'] = t['_'] = t['~'] = true;
    return t;
}();

// Runs a kernel that decodes into a caller's buffer on a block of `maxSize`
// bytes, cut to what it wrote.
template <typename Kernel>
DecodeResult DecodeToBlock(std::span<const std::uint8_t> text, std::size_t maxSize, Kernel kernel) {
    MemoryBlock block = MemoryBlock::Uninitialized(maxSize);
    const DecodeIntoResult r = kernel(text, block.MutableData());
    if (!r.Ok()) return DecodeResult::Failure(*r.error);
    block.Truncate(r.size);
    return DecodeResult::Success(std::move(block));
}

} // namespace platform::codecs::detail
