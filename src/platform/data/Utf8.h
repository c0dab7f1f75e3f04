// UTF-8 one character at a time: the one decoder and the one encoder that
// text display, conversion and messages share. Ill-formed input gives U+FFFD
// for its first byte, so every byte of a broken sequence stands for one
// replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool IsUtf8Continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Position of the first byte that is not ASCII, from `i` on (`n` when none), eight at a time.
inline std::size_t SkipAscii(const std::uint8_t* p, std::size_t i, std::size_t n) {
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// One character of UTF-8 at p: its length, or 0 when the `avail` bytes (at
// least one) are the start of a sequence that goes on beyond them.
inline int DecodeUtf8Char(const std::uint8_t* p, std::size_t avail, char32_t& c) {
    const std::uint8_t b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    const int need = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    c = kReplacementCharacter;
    if (need == 0) return 1;
    for (int k = 1; k < need; ++k) {
        if (static_cast<std::size_t>(k) >= avail) return 0;
        if (!IsUtf8Continuation(p[k])) return 1;
    }
    char32_t v = b & (0x7F >> need);
    for (int k = 1; k < need; ++k) v = v << 6 | (p[k] & 0x3F);
    const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
    if (overlong || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 1;
    c = v;
    return need;
}

// Writes one character at o and gives back the end of what it wrote; a value
// no character has (an unpaired surrogate's stand-in) is written as '?'.
inline std::uint8_t* WriteUtf8Char(char32_t c, std::uint8_t* o) {
    if (c < 0x80) {
        *o++ = static_cast<std::uint8_t>(c);
    } else if (c < 0x800) {
        *o++ = static_cast<std::uint8_t>(0xC0 | c >> 6);
        *o++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *o++ = static_cast<std::uint8_t>(0xE0 | c >> 12);
        *o++ = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
        *o++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        *o++ = static_cast<std::uint8_t>(0xF0 | c >> 18);
        *o++ = static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F));
        *o++ = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
        *o++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else {
        *o++ = '?';
    }
    return o;
}

inline void AppendUtf8(std::string& out, char32_t c) {
    std::uint8_t bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(WriteUtf8Char(c, bytes) - bytes));
}

} // namespace platform
