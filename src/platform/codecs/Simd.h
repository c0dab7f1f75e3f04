// Vectorised kernels (internal). Each works on whole blocks only and reports how
// far it got; the plain code finishes the rest, so results never depend on the path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::codecs::detail {

// AVX-512 with byte permutes and byte compress (VBMI, VBMI2), unless the plain path is forced.
bool UseAvx512Vbmi2();

// Base64 of whole 3-byte groups; returns input bytes consumed (a multiple of 3).
std::size_t Base64EncodeFlatVbmi(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
// Whole lines of `lineWidth` (a multiple of 4) characters, each followed by CR LF;
// stops before the last line. Returns input bytes consumed; *outWritten gets the output size.
std::size_t Base64EncodeLinesVbmi(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                  std::size_t lineWidth, std::size_t* outWritten);
// Decodes from the start until the first byte that is neither Base64 nor blank space,
// or the end; leaves the text from *consumed on (a whole number of groups behind it)
// to the plain decoder. Returns bytes written.
std::size_t Base64DecodeVbmi(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);

std::size_t HexEncodeAvx512(const std::uint8_t* in, std::size_t n, std::uint8_t* out);  // returns consumed
// Whole 64-digit blocks without blank space; stops before a block that needs the plain path.
std::size_t HexDecodeAvx512(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);

// Bytes outside the unreserved set in the whole 64-byte blocks from the start.
std::size_t UrlCountEscapesAvx512(const std::uint8_t* in, std::size_t n, std::size_t* consumed);
std::size_t UrlEncodeVbmi2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);
// Decode escapes from the start while they are well formed (and, for quoted-
// printable, up to a soft break or a blank that ends a line); return the bytes
// written, *consumed the bytes taken, *trailingBlanks how many written bytes at
// the end are literal blanks.
std::size_t UrlDecodeVbmi2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);
std::size_t QpDecodeVbmi2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed,
                          std::size_t* trailingBlanks);
// Up to one block of literal text (printable bytes, blanks, CR LF pairs) that needs
// no escape and no soft break, copied as it is; returns the bytes taken (0: none).
// *column carries the output column.
std::size_t QpEncodeBlockAvx512(const std::uint8_t* in, std::size_t avail, std::uint8_t* out, unsigned* column);
// Up to 16 bytes of any kind but CR and LF, with escapes and at most one soft break;
// returns the bytes taken (0: none), *written the output size. `out` may be null to count.
std::size_t QpEncodeChunkVbmi2(const std::uint8_t* in, std::size_t avail, std::uint8_t* out, unsigned* column,
                               std::size_t* written);

} // namespace platform::codecs::detail
