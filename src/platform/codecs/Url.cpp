/*
 * Percent-encodes and decodes URL components. Encoding is two passes: URLComponentEncodedSize
 * counts escapes to size the output exactly, then EncodeURLComponentInto fills it. It lets an
 * active vector kernel take a leading run, then copies packed words from the constexpr kEscaped
 * table, and finishes byte by byte. Decoding alternates the vector kernel with a scalar pass over
 * at most 64 bytes until the input ends, and stops at the first malformed escape.
 */
#include "platform/codecs/Url.h"

#include "platform/codecs/CodecTables.h"
#include "platform/codecs/Simd.h"

#include <array>
#include <cstring>

namespace platform::codecs {

using namespace detail;

namespace {

// Each byte's text, packed in a word with the first character lowest; its length.
struct Escaped {
    std::array<std::uint32_t, 256> text{};
    std::array<std::uint8_t, 256> length{};
};
// Built at compile time: 'a' stays as the single byte 'a' with length 1, while a space becomes '%'
// then its two upper-case hex digits, with length 3.
constexpr Escaped kEscaped = [] {
    Escaped e;
    for (unsigned c = 0; c < 256; ++c) {
        if (kUrlUnreserved[c]) {
            e.text[c] = c;
            e.length[c] = 1;
        } else {
            e.text[c] = '%' | unsigned(kHexDigitsUpper[c >> 4]) << 8 | unsigned(kHexDigitsUpper[c & 15]) << 16;
            e.length[c] = 3;
        }
    }
    return e;
}();

} // namespace

std::size_t URLComponentEncodedSize(std::span<const std::uint8_t> data) {
    std::size_t escaped = 0;
    std::size_t i = 0;
    // The kernel counts escapes over a prefix and sets i to where it stopped; the loop below
    // counts the rest.
    if (const Kernels* k = ActiveKernels()) escaped = k->urlCountEscapes(data.data(), data.size(), &i);
    for (; i < data.size(); ++i) escaped += !kUrlUnreserved[data[i]];
    // Each escape adds two bytes to its one: "a b" has one escape, so 3 + 2 = 5 ("a%20b").
    return data.size() + 2 * escaped;
}

std::size_t EncodeURLComponentInto(std::span<const std::uint8_t> data, std::uint8_t* out) {
    const std::uint8_t* in = data.data();
    const std::size_t n = data.size();
    std::size_t i = 0;
    std::size_t o = 0;
    // The kernel is tried only for 64 bytes or more; it returns the bytes written and sets i to
    // the input consumed.
    if (const Kernels* k = ActiveKernels(); k && n >= 64) o = k->urlEncode(in, n, out, &i);
    // A word written per byte, without a branch on its kind; the next bytes' text covers the spare ones.
    for (; i + 4 <= n; ++i) {
        // The four-byte store stays inside an exactly sized buffer: at least three more input
        // bytes follow, each writing at least one byte.
        std::memcpy(out + o, &kEscaped.text[in[i]], 4);
        o += kEscaped.length[in[i]];
    }
    // The last three or fewer bytes are written one at a time, so no store runs past the exact
    // size.
    for (; i < n; ++i) {
        const std::uint8_t c = in[i];
        if (kUrlUnreserved[c]) {
            out[o++] = c;
        } else {
            out[o] = '%';
            WriteHexByte(out + o + 1, c);
            o += 3;
        }
    }
    return o;
}

MemoryBlock EncodeURLComponent(std::span<const std::uint8_t> data) {
    // The exact size means every byte of the uninitialized block is written.
    MemoryBlock block = MemoryBlock::Uninitialized(URLComponentEncodedSize(data));
    EncodeURLComponentInto(data, block.MutableData());
    return block;
}

DecodeIntoResult DecodeURLComponentInto(std::span<const std::uint8_t> text, std::uint8_t* out) {
    const std::uint8_t* in = text.data();
    const std::size_t n = text.size();
    const Kernels* const fast = ActiveKernels();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < n) {
        if (fast) {
            std::size_t used = 0;
            // The kernel may consume nothing, for example at an escape; the scalar pass below then
            // makes progress.
            o += fast->urlDecode(in + i, n - i, out + o, &used);
            i += used;
        }
        // Plain path for one block (or to the end); an escape may run past it.
        const std::size_t stop = (n - i > 64) ? i + 64 : n;
        while (i < stop) {
            const std::uint8_t c = in[i];
            if (c != '%') {
                out[o++] = c;
                ++i;
                continue;
            }
            // An escape cut off by the end reads as invalid: "a%4" has i = 1, and i + 2 = 3 is not
            // below n = 3, so lo is -1.
            const int hi = i + 1 < n ? kHexValue[in[i + 1]] : -1;
            const int lo = i + 2 < n ? kHexValue[in[i + 2]] : -1;
            // The error gives the offset of the '%' and a count of 0, though earlier bytes were
            // already written to out.
            if (hi < 0 || lo < 0) return {0, DecodeError{Codec::Url, DecodeErrorKind::InvalidEscape, i, c}};
            out[o++] = static_cast<std::uint8_t>((hi << 4) | lo);
            i += 3;
        }
    }
    return {o, std::nullopt};
}

DecodeResult DecodeURLComponent(std::span<const std::uint8_t> text) {
    // Each input byte yields at most one output byte, so the text's length bounds the result.
    return DecodeToBlock(text, URLComponentDecodedMaxSize(text.size()), DecodeURLComponentInto);
}

} // namespace platform::codecs
