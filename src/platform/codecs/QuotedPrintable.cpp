#include "platform/codecs/QuotedPrintable.h"

#include "platform/codecs/CodecTables.h"
#include "platform/codecs/Simd.h"

#include <array>

namespace platform::codecs {

using namespace detail;

namespace {

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// Bytes written as they are: printable ones but "=" always, blanks unless a line break or the end follows.
constexpr std::uint8_t kBlankLiteral = 2;
constexpr auto kQpLiteral = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 33; c <= 126; ++c) t[c] = c != '=';
    t[' '] = t['\t'] = kBlankLiteral;
    return t;
}();

// The encoder, writing when `kWrite` and only counting otherwise.
template <bool kWrite>
std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    constexpr unsigned kMax = kQuotedPrintableLineWidth;
    const Kernels* const fast = ActiveKernels();
    std::size_t i = 0;
    std::size_t o = 0;
    unsigned column = 0;
    auto breakAt = [&](std::size_t j) { return j + 1 < n && in[j] == '\r' && in[j + 1] == '\n'; };
    unsigned misses = 0;  // vector attempts in a row that took nothing
    bool text = true;     // which vector kernel took the last bytes: literal text or any bytes
    while (i < n) {
        if (fast) {
            std::size_t used = 0, written = 0;
            if (text) {
                used = written = fast->qpEncodeBlock(in + i, n - i, kWrite ? out + o : nullptr, &column);
            }
            if (!used) {
                used = fast->qpEncodeChunk(in + i, n - i, kWrite ? out + o : nullptr, &column, &written);
                text = written == used;  // nothing escaped: back to the text kernel
            }
            if (used) {
                i += used;
                o += written;
                misses = 0;
                continue;
            }
        }
        // A few bytes after a partial block (an escape or a soft break), a block when the text needs many.
        const std::size_t step = misses++ ? 64 : 4;
        const std::size_t stop = (n - i > step) ? i + step : n;
        while (i < stop) {
            // A run of printable bytes, and blanks before anything but CR, that fits on the line as it is.
            for (; i < stop && column < kMax - 1; ++i, ++column) {
                const std::uint8_t b = in[i];
                if (!kQpLiteral[b] || (kQpLiteral[b] == kBlankLiteral && (i + 1 == n || in[i + 1] == '\r'))) break;
                if constexpr (kWrite) out[o] = b;
                ++o;
            }
            if (i == stop) break;
            const std::uint8_t c = in[i];
            if (breakAt(i)) {
                if constexpr (kWrite) {
                    out[o] = '\r';
                    out[o + 1] = '\n';
                }
                o += 2;
                i += 2;
                column = 0;
                continue;
            }
            // A blank stays literal unless a line break or the end follows it.
            const bool literal = (c >= 33 && c <= 126 && c != '=')
                                 || (IsBlank(c) && i + 1 < n && !breakAt(i + 1));
            const unsigned len = literal ? 1 : 3;
            // Room for the "=" of a soft break, unless this is the last thing on the line.
            const bool lineEnds = i + 1 == n || breakAt(i + 1);
            if (column + len > (lineEnds ? kMax : kMax - 1)) {
                if constexpr (kWrite) {
                    out[o] = '=';
                    out[o + 1] = '\r';
                    out[o + 2] = '\n';
                }
                o += 3;
                column = 0;
            }
            if constexpr (kWrite) {
                if (literal) {
                    out[o] = c;
                } else {
                    out[o] = '=';
                    WriteHexByte(out + o + 1, c);
                }
            }
            o += len;
            column += len;
            ++i;
        }
    }
    return o;
}

} // namespace

std::size_t QuotedPrintableEncodedSize(std::span<const std::uint8_t> data) {
    return Encode<false>(data.data(), data.size(), nullptr);
}

std::size_t QuotedPrintableEncodedMaxSize(std::size_t dataSize) {
    // At most three characters per byte, and a soft break after at least 73 of them.
    return 3 * dataSize + 3 * (3 * dataSize / 73 + 1);
}

std::size_t EncodeQuotedPrintableInto(std::span<const std::uint8_t> data, std::uint8_t* out) {
    return Encode<true>(data.data(), data.size(), out);
}

MemoryBlock EncodeQuotedPrintable(std::span<const std::uint8_t> data) {
    MemoryBlock block = MemoryBlock::Uninitialized(QuotedPrintableEncodedSize(data));
    EncodeQuotedPrintableInto(data, block.MutableData());
    return block;
}

DecodeIntoResult DecodeQuotedPrintableInto(std::span<const std::uint8_t> text, std::uint8_t* out) {
    const std::uint8_t* in = text.data();
    const std::size_t n = text.size();
    const Kernels* const fast = ActiveKernels();
    std::size_t i = 0;
    std::size_t o = 0;
    std::size_t keep = 0;  // output before this came from escapes or soft breaks: never trimmed
    // Blanks at the end of a line were added in transport.
    auto trim = [&] {
        while (o > keep && IsBlank(out[o - 1])) --o;
    };
    while (i < n) {
        // The vector loop cannot trim blanks written before it: a line break next goes the plain way.
        const bool blankBefore = o > keep && (in[i] == '\r' || in[i] == '\n');
        if (fast && !blankBefore) {
            std::size_t used = 0, blanks = 0;
            const std::size_t written = fast->qpDecode(in + i, n - i, out + o, &used, &blanks);
            i += used;
            o += written;
            if (blanks < written) keep = o - blanks;
        }
        // The plain path takes what stopped the vector loop, then hands back.
        const std::size_t stop = (n - i > 4) ? i + 4 : n;
        while (i < stop) {
            const std::uint8_t c = in[i];
            if (c == '\n') {
                trim();
                out[o++] = '\n';
                ++i;
            } else if (c == '\r' && i + 1 < n && in[i + 1] == '\n') {
                trim();
                out[o++] = '\r';
                out[o++] = '\n';
                i += 2;
            } else if (c != '=') {
                out[o++] = c;
                ++i;
            } else {
                const int hi = i + 1 < n ? kHexValue[in[i + 1]] : -1;
                const int lo = i + 2 < n ? kHexValue[in[i + 2]] : -1;
                if (hi >= 0 && lo >= 0) {
                    out[o++] = static_cast<std::uint8_t>((hi << 4) | lo);
                    keep = o;
                    i += 3;
                    continue;
                }
                // Soft break: "=", maybe blanks from transport, then CR LF or LF.
                std::size_t j = i + 1;
                while (j < n && IsBlank(in[j])) ++j;
                if (j < n && in[j] == '\n') {
                    i = j + 1;
                } else if (j + 1 < n && in[j] == '\r' && in[j + 1] == '\n') {
                    i = j + 2;
                } else {
                    return {0, DecodeError{Codec::QuotedPrintable, DecodeErrorKind::InvalidEscape, i, c}};
                }
                keep = o;
            }
        }
    }
    trim();
    return {o, std::nullopt};
}

DecodeResult DecodeQuotedPrintable(std::span<const std::uint8_t> text) {
    return DecodeToBlock(text, QuotedPrintableDecodedMaxSize(text.size()), DecodeQuotedPrintableInto);
}

} // namespace platform::codecs
