// Hexadecimal text of bytes (RFC 4648 section 8, base16): two upper-case digits
// per byte. The decoder takes either case and skips whitespace.
#pragma once

#include "platform/codecs/DecodeResult.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::codecs {

MemoryBlock EncodeHex(std::span<const std::uint8_t> data);
DecodeResult DecodeHex(std::span<const std::uint8_t> text);

// Kernels writing into a caller's buffer.
inline constexpr std::size_t HexEncodedSize(std::size_t dataSize) { return dataSize * 2; }
std::size_t EncodeHexInto(std::span<const std::uint8_t> data, std::uint8_t* out);
inline constexpr std::size_t HexDecodedMaxSize(std::size_t textSize) { return textSize / 2; }
// `out` must hold HexDecodedMaxSize(text.size()) bytes.
DecodeIntoResult DecodeHexInto(std::span<const std::uint8_t> text, std::uint8_t* out);

} // namespace platform::codecs
