// Vectorised kernels (internal). Each works on whole blocks only and reports how
// far it got; the plain code finishes the rest, so results never depend on the
// tier. A tier's table holds one entry per kernel; the plain tier has none.
#pragma once

#include "platform/codecs/CodecTables.h"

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

// The parts of the Base64 decoders that do not depend on the vector width.

// Decodes the whole groups of `count` six-bit values; returns the end of the output.
inline std::uint8_t* DecodeValueGroups(const std::uint8_t* values, unsigned count, std::uint8_t* out) {
    for (unsigned k = 0; k + 4 <= count; k += 4, out += 3) {
        const std::uint32_t v = (std::uint32_t(values[k]) << 18) | (std::uint32_t(values[k + 1]) << 12)
                                | (std::uint32_t(values[k + 2]) << 6) | values[k + 3];
        out[0] = static_cast<std::uint8_t>(v >> 16);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v);
    }
    return out;
}

// Where the text of the last `digits` Base64 digits before `end` starts: a part
// group is left to the plain decoder with the text it came from.
inline std::size_t BackOverDigits(const std::uint8_t* in, std::size_t end, unsigned digits) {
    while (digits > 0)
        if (kBase64Value[in[--end]] < 64) --digits;
    return end;
}

// The parts of the quoted-printable kernels that do not depend on the vector width.

// Of a block's first `limit` bytes of literal text (line feeds at the bits of
// `lf`, each after a CR), how many fit before a line would need a soft break;
// *column moves on past them when there are any.
inline unsigned QpLiteralFit(std::uint64_t lf, unsigned limit, unsigned* column) {
    unsigned col = *column;
    unsigned lineStart = 0;
    for (std::uint64_t m = lf & (limit >= 64 ? ~0ull : (1ull << limit) - 1); m; m &= m - 1) {
        const unsigned j = static_cast<unsigned>(__builtin_ctzll(m));
        if (col + (j - 1 - lineStart) > 76) break;
        col = 0;
        lineStart = j + 1;
    }
    if (limit > lineStart && col + (limit - lineStart) > 75) limit = col >= 75 ? lineStart : lineStart + 75 - col;
    if (limit > lineStart) col += limit - lineStart;
    if (limit) *column = col;
    return limit;
}

// After a chunk of `total` characters, with a soft break after the first
// `before` of them when `softBreak`: the column and the bytes written.
inline void QpChunkEnd(bool softBreak, unsigned total, unsigned before, unsigned* column, std::size_t* written) {
    *column = softBreak ? total - before : *column + total;
    *written = softBreak ? total + 3 : total;
}

// The MIME line loops ask for the input lines this far ahead of their loads, and
// for the output lines as far ahead of their stores (for writing): the lines are
// then in the cache when needed instead of each access waiting for its own.
inline constexpr std::size_t kAhead = 2048;

// The table of the active tier, or nullptr on the plain tier.
const Kernels* ActiveKernels();

// Each tier's table; nullptr where this build has no such code.
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();

#if defined(__x86_64__)
// The AVX2 URL encoder, which the AVX-512 tier uses too: the text is bound by
// its stores, and 32-byte stores do better there than 64-byte ones.
std::size_t UrlEncodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed);
#endif

} // namespace platform::codecs::detail
