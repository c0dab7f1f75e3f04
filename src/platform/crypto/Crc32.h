// CRC-32 with the IEEE polynomial, reflected, as zlib, gzip and PNG compute it
// (RFC 1952 section 8): the check value of "123456789" is cbf43926.
#pragma once

#include <cstdint>
#include <span>

namespace platform::crypto {

// Continues `crc` (0 to start) over `data`; chunks chain: Crc32(Crc32(0, a), b) == Crc32(0, a+b).
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data);

} // namespace platform::crypto
