// Hexadecimal text of bytes and of integers, upper case, for labels, log
// lines and signatures (the codecs have their own bulk hex encoder).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Two upper-case digits per byte, no separator: 00 0A FF gives "000AFF".
std::string BytesToHex(std::span<const std::uint8_t> bytes);
// An integer in upper-case hexadecimal, zero-padded to at least `minDigits`
// digits; negative values are written as their 64-bit two's complement.
std::string Int64ToHex(std::int64_t value, int minDigits = 1);
// An unsigned integer without leading zeros ("0" for zero).
std::string UInt64ToHex(std::uint64_t value);

} // namespace platform
