// Hexadecimal text of bytes and of integers for labels, log lines, signatures
// and digests. The digits and the byte writer here are the only ones: the
// codecs' bulk encoder writes with them too, vectorised where it can.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

inline constexpr char kHexDigitsUpper[] = "0123456789ABCDEF";
inline constexpr char kHexDigitsLower[] = "0123456789abcdef";

// The two digits of one byte.
inline void WriteHexByte(std::uint8_t* out, std::uint8_t b, const char* digits = kHexDigitsUpper) {
    out[0] = static_cast<std::uint8_t>(digits[b >> 4]);
    out[1] = static_cast<std::uint8_t>(digits[b & 15]);
}

enum class HexCase { Upper, Lower };

// Two digits per byte, no separator: 00 0A FF gives "000AFF" (or "000aff").
std::string BytesToHex(std::span<const std::uint8_t> bytes, HexCase letters = HexCase::Upper);
// An integer in upper-case hexadecimal, zero-padded to at least `minDigits`
// digits; negative values are written as their 64-bit two's complement.
std::string Int64ToHex(std::int64_t value, int minDigits = 1);
// An unsigned integer without leading zeros ("0" for zero).
std::string UInt64ToHex(std::uint64_t value);

} // namespace platform
