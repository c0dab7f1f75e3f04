// Quoted-printable (RFC 2045 section 6.7). The encoder keeps CR LF pairs as line
// breaks, writes "=XX" (upper case) for "=", lone CR or LF, control bytes, bytes
// 0x7F and above, and a blank or tab before a line break or at the end, and adds
// soft breaks "=" CR LF so no line exceeds 76 characters: every byte string,
// binary included, decodes back exactly.
// The decoder takes soft breaks ending in CR LF or LF alone, hex digits of either
// case, and drops blanks and tabs at the end of a line (added in transport).
#pragma once

#include "platform/codecs/DecodeResult.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::codecs {

inline constexpr std::size_t kQuotedPrintableLineWidth = 76;

MemoryBlock EncodeQuotedPrintable(std::span<const std::uint8_t> data);
DecodeResult DecodeQuotedPrintable(std::span<const std::uint8_t> text);

// Kernels writing into a caller's buffer.
std::size_t QuotedPrintableEncodedSize(std::span<const std::uint8_t> data);  // exact
std::size_t QuotedPrintableEncodedMaxSize(std::size_t dataSize);             // upper bound
// `out` must hold QuotedPrintableEncodedMaxSize(data.size()) (or the exact size) bytes.
std::size_t EncodeQuotedPrintableInto(std::span<const std::uint8_t> data, std::uint8_t* out);
inline constexpr std::size_t QuotedPrintableDecodedMaxSize(std::size_t textSize) { return textSize; }
DecodeIntoResult DecodeQuotedPrintableInto(std::span<const std::uint8_t> text, std::uint8_t* out);

} // namespace platform::codecs
