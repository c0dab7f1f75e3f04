// Vectorised kernels (internal). Each works on whole blocks only and reports how
// far it got; the plain code finishes the rest, so results never depend on the
// tier. A tier's table holds one entry per kernel; the plain tier has none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::codecs::detail {

struct Kernels {
    // Base64 of whole 3-byte groups; returns input bytes consumed (a multiple of 3).
    std::size_t (*base64EncodeFlat)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Whole lines of `lineWidth` (a multiple of 4) characters, each followed by CR LF;
    // stops before the last line. Returns input bytes consumed; *outWritten gets the output size.
    std::size_t (*base64EncodeLines)(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                     std::size_t lineWidth, std::size_t* outWritten);
    // Decodes from the start until the first byte that is neither Base64 nor blank space,
    // or the end; leaves the text from *consumed on (a whole number of groups behind it)
    // to the plain decoder. Returns bytes written; `out` holds Base64DecodedMaxSize(n).
    std::size_t (*base64Decode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);

    std::size_t (*hexEncode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);  // returns consumed
    // Whole blocks of digits without blank space; stops before a block that needs the plain path.
    std::size_t (*hexDecode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);

    // Bytes outside the unreserved set in the whole blocks from the start.
    std::size_t (*urlCountEscapes)(const std::uint8_t* in, std::size_t n, std::size_t* consumed);
    std::size_t (*urlEncode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);
    // Decode escapes from the start while they are well formed (and, for quoted-
    // printable, up to a soft break or a blank that ends a line); return the bytes
    // written, *consumed the bytes taken, *trailingBlanks how many written bytes at
    // the end are literal blanks.
    std::size_t (*urlDecode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);
    std::size_t (*qpDecode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed,
                            std::size_t* trailingBlanks);
    // Up to one block of literal text (printable bytes, blanks, CR LF pairs) that needs
    // no escape and no soft break, copied as it is; returns the bytes taken (0: none).
    // *column carries the output column. `out` may be null to count.
    std::size_t (*qpEncodeBlock)(const std::uint8_t* in, std::size_t avail, std::uint8_t* out, unsigned* column);
    // Up to 16 bytes of any kind but CR and LF, with escapes and at most one soft break;
    // returns the bytes taken (0: none), *written the output size. `out` may be null to count.
    std::size_t (*qpEncodeChunk)(const std::uint8_t* in, std::size_t avail, std::uint8_t* out, unsigned* column,
                                 std::size_t* written);
};

// The table of the active tier, or nullptr on the plain tier.
const Kernels* ActiveKernels();

// Each tier's table; nullptr where this build has no such code.
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();

} // namespace platform::codecs::detail
