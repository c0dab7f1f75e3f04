// Hexadecimal text of bytes and of integers for labels, log lines, signatures
// and digests (the codecs have their own bulk hex encoder, vectorised).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

enum class HexCase { Upper, Lower };

// Two digits per byte, no separator: 00 0A FF gives "000AFF" (or "000aff").
std::string BytesToHex(std::span<const std::uint8_t> bytes, HexCase letters = HexCase::Upper);
// An integer in upper-case hexadecimal, zero-padded to at least `minDigits`
// digits; negative values are written as their 64-bit two's complement.
std::string Int64ToHex(std::int64_t value, int minDigits = 1);
// An unsigned integer without leading zeros ("0" for zero).
std::string UInt64ToHex(std::uint64_t value);

} // namespace platform
