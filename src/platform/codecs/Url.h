// URL percent-encoding of a component (RFC 3986 section 2): A-Z a-z 0-9 - . _ ~
// stay, every other byte becomes %XX (upper case). The decoder takes %XX in
// either case, leaves "+" and every other byte as it is.
#pragma once

#include "platform/codecs/DecodeResult.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::codecs {

MemoryBlock EncodeURLComponent(std::span<const std::uint8_t> data);
DecodeResult DecodeURLComponent(std::span<const std::uint8_t> text);

// Kernels writing into a caller's buffer.
std::size_t URLComponentEncodedSize(std::span<const std::uint8_t> data);  // exact
inline constexpr std::size_t URLComponentEncodedMaxSize(std::size_t dataSize) { return dataSize * 3; }
// `out` must hold URLComponentEncodedMaxSize(data.size()) (or the exact size) bytes.
std::size_t EncodeURLComponentInto(std::span<const std::uint8_t> data, std::uint8_t* out);
inline constexpr std::size_t URLComponentDecodedMaxSize(std::size_t textSize) { return textSize; }
DecodeIntoResult DecodeURLComponentInto(std::span<const std::uint8_t> text, std::uint8_t* out);

} // namespace platform::codecs
