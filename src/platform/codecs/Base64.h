// Base64 (RFC 4648 section 4 alphabet, "=" padding), optionally wrapped into
// lines separated by CR LF (RFC 2045 uses 76 characters), nothing after the last line.
// The decoder skips CR, LF, blank and tab anywhere, accepts missing padding and
// the URL-safe "-" and "_" (RFC 4648 section 5).
#pragma once

#include "platform/codecs/DecodeResult.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::codecs {

inline constexpr std::size_t kBase64NoWrap = 0;
inline constexpr std::size_t kBase64MimeLineWidth = 76;

// `lineWidth` characters per line, 0 for one unbroken line.
MemoryBlock EncodeBase64(std::span<const std::uint8_t> data, std::size_t lineWidth = kBase64NoWrap);
DecodeResult DecodeBase64(std::span<const std::uint8_t> text);

// Kernels writing into a caller's buffer.
// Exact size of the encoded text.
std::size_t Base64EncodedSize(std::size_t dataSize, std::size_t lineWidth = kBase64NoWrap);
// Writes Base64EncodedSize(data.size(), lineWidth) bytes to `out`; returns that count.
std::size_t EncodeBase64Into(std::span<const std::uint8_t> data, std::uint8_t* out,
                             std::size_t lineWidth = kBase64NoWrap);
// Upper bound of the decoded size.
std::size_t Base64DecodedMaxSize(std::size_t textSize);
// `out` must hold Base64DecodedMaxSize(text.size()) bytes.
DecodeIntoResult DecodeBase64Into(std::span<const std::uint8_t> text, std::uint8_t* out);

} // namespace platform::codecs
