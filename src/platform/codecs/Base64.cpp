#include "platform/codecs/Base64.h"

#include "platform/codecs/CodecTables.h"
#include "platform/codecs/Simd.h"

#include <array>
#include <bit>
#include <cstring>

namespace platform::codecs {

using namespace detail;

namespace {

void EncodeGroup(const std::uint8_t* in, std::uint8_t* out) {
    const std::uint32_t v = (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
    out[0] = static_cast<std::uint8_t>(kBase64Alphabet[v >> 18]);
    out[1] = static_cast<std::uint8_t>(kBase64Alphabet[(v >> 12) & 63]);
    out[2] = static_cast<std::uint8_t>(kBase64Alphabet[(v >> 6) & 63]);
    out[3] = static_cast<std::uint8_t>(kBase64Alphabet[v & 63]);
}

static_assert(std::endian::native == std::endian::little, "the word-wise paths assume little-endian words");

// The two characters of each 12-bit value, first one in the low byte.
constexpr auto kBase64Pairs = CharacterPairs<6>(kBase64Alphabet);

// Six bytes, read as one word (8 readable bytes at `in`), as eight characters in one word.
inline std::uint64_t EncodeSix(const std::uint8_t* in) {
    std::uint64_t v;
    std::memcpy(&v, in, 8);
    v = __builtin_bswap64(v);
    return kBase64Pairs[v >> 52] | std::uint64_t(kBase64Pairs[(v >> 40) & 0xFFF]) << 16
           | std::uint64_t(kBase64Pairs[(v >> 28) & 0xFFF]) << 32 | std::uint64_t(kBase64Pairs[(v >> 16) & 0xFFF]) << 48;
}

// Two characters' 12 bits by the pair as a little-endian word, or bit 15 set
// when either is not a Base64 digit: half the lookups of a table per character.
// Built at start-up: 64K entries are more than some compilers evaluate at compile time.
const auto kPairValue = [] {
    std::array<std::uint16_t, 65536> t{};
    for (unsigned w = 0; w < 65536; ++w) {
        const unsigned first = kBase64Value[w & 0xFF], second = kBase64Value[w >> 8];
        t[w] = first < 64 && second < 64 ? static_cast<std::uint16_t>(first << 6 | second) : 0x8000;
    }
    return t;
}();

// Four characters' 24 bits, or bits from 24 up set when one is not a Base64 digit.
inline std::uint32_t DecodeFour(const std::uint8_t* in) {
    std::uint32_t w;
    std::memcpy(&w, in, 4);
    const std::uint32_t first = kPairValue[w & 0xFFFF], second = kPairValue[w >> 16];
    return (first << 12 | second) | (second & 0x8000) << 9;
}

// Eight characters to six bytes, written as one word with two spare bytes;
// bits from 24 up set in the result when a character is not a Base64 digit.
inline std::uint32_t DecodeEight(const std::uint8_t* in, std::uint8_t* out) {
    const std::uint32_t a = DecodeFour(in), b = DecodeFour(in + 4);
    const std::uint64_t bytes = __builtin_bswap64((std::uint64_t(a) << 24 | b) << 16);
    std::memcpy(out, &bytes, 8);
    return a | b;
}

// Unwrapped Base64 with padding.
std::size_t EncodeFlat(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* const start = out;
    std::size_t i = 0;
    if (const Kernels* k = ActiveKernels(); k && n >= 64) {
        i = k->base64EncodeFlat(in, n, out);
        out += i / 3 * 4;
    }
    // Four runs of six bytes per step: their lookups do not wait on each other.
    for (; i + 26 <= n; i += 24, out += 32) {
        const std::uint64_t a = EncodeSix(in + i), b = EncodeSix(in + i + 6), c = EncodeSix(in + i + 12),
                            d = EncodeSix(in + i + 18);
        std::memcpy(out, &a, 8);
        std::memcpy(out + 8, &b, 8);
        std::memcpy(out + 16, &c, 8);
        std::memcpy(out + 24, &d, 8);
    }
    for (; i + 8 <= n; i += 6, out += 8) {
        const std::uint64_t text = EncodeSix(in + i);
        std::memcpy(out, &text, 8);
    }
    for (; i + 3 <= n; i += 3, out += 4) EncodeGroup(in + i, out);
    const std::size_t rest = n - i;
    if (rest) {
        std::uint8_t last[3] = {in[i], rest > 1 ? in[i + 1] : std::uint8_t(0), 0};
        EncodeGroup(last, out);
        out[3] = '=';
        if (rest == 1) out[2] = '=';
        out += 4;
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace

std::size_t Base64EncodedSize(std::size_t dataSize, std::size_t lineWidth) {
    const std::size_t chars = (dataSize + 2) / 3 * 4;
    if (lineWidth == 0 || chars == 0) return chars;
    const std::size_t lines = (chars + lineWidth - 1) / lineWidth;
    return chars + (lines - 1) * 2;
}

std::size_t EncodeBase64Into(std::span<const std::uint8_t> data, std::uint8_t* out, std::size_t lineWidth) {
    const std::uint8_t* in = data.data();
    std::size_t n = data.size();
    const std::size_t chars = (n + 2) / 3 * 4;
    if (lineWidth == 0 || chars <= lineWidth) return EncodeFlat(in, n, out);

    std::uint8_t* const start = out;
    if (lineWidth % 4 == 0) {
        // Each line holds whole groups: encode line by line.
        const std::size_t perLine = lineWidth / 4 * 3;
        if (const Kernels* k = ActiveKernels()) {
            std::size_t written = 0;
            const std::size_t used = k->base64EncodeLines(in, n, out, lineWidth, &written);
            in += used;
            n -= used;
            out += written;
        }
        while (n > perLine) {
            out += EncodeFlat(in, perLine, out);
            *out++ = '\r';
            *out++ = '\n';
            in += perLine;
            n -= perLine;
        }
        out += EncodeFlat(in, n, out);
        return static_cast<std::size_t>(out - start);
    }

    // Lines that split groups: encode a piece at a time and break it into lines.
    std::uint8_t piece[4096];
    std::size_t column = 0;
    while (n) {
        const std::size_t take = n < 3072 ? n : 3072;
        const std::size_t len = EncodeFlat(in, take, piece);
        for (std::size_t k = 0; k < len;) {
            if (column == lineWidth) {
                *out++ = '\r';
                *out++ = '\n';
                column = 0;
            }
            std::size_t run = lineWidth - column;
            if (run > len - k) run = len - k;
            std::memcpy(out, piece + k, run);
            out += run;
            k += run;
            column += run;
        }
        in += take;
        n -= take;
    }
    return static_cast<std::size_t>(out - start);
}

MemoryBlock EncodeBase64(std::span<const std::uint8_t> data, std::size_t lineWidth) {
    MemoryBlock block = MemoryBlock::Uninitialized(Base64EncodedSize(data.size(), lineWidth));
    EncodeBase64Into(data, block.MutableData(), lineWidth);
    return block;
}

std::size_t Base64DecodedMaxSize(std::size_t textSize) { return textSize / 4 * 3 + 2; }

DecodeIntoResult DecodeBase64Into(std::span<const std::uint8_t> text, std::uint8_t* out) {
    const std::uint8_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t o = 0;
    if (const Kernels* k = ActiveKernels(); k && n >= 64) o = k->base64Decode(in, n, out, &i);

    auto fail = [&](DecodeErrorKind kind, std::size_t pos) {
        return DecodeIntoResult{0, DecodeError{Codec::Base64, kind, pos, in[pos]}};
    };

    std::uint32_t acc = 0;
    int count = 0;            // characters in the current group
    std::size_t groupStart = 0;
    for (; i < n; ++i) {
        // Whole groups of four Base64 characters in a row, the common case:
        // two at a time, their six bytes written as one word while the text runs on.
        if (count == 0) {
            // Lines of 76 characters and CR LF, as MIME writes them, a line at a time: one
            // check of the line's digits, so the line ends cost no mispredicted branch.
            for (; i + kBase64MimeLineWidth + 10 <= n && in[i + kBase64MimeLineWidth] == '\r'
                   && in[i + kBase64MimeLineWidth + 1] == '\n';
                 i += kBase64MimeLineWidth + 2, o += kBase64MimeLineWidth / 4 * 3) {
                std::uint32_t bad = 0;
                for (std::size_t k = 0; k < 72; k += 8) bad |= DecodeEight(in + i + k, out + o + k / 8 * 6);
                const std::uint32_t last = DecodeFour(in + i + 72);
                const std::uint32_t bytes = __builtin_bswap32(last << 8);
                std::memcpy(out + o + 54, &bytes, 4);
                if ((bad | last) >> 24) break;  // the general loop takes this line again
            }
            for (; i + 12 <= n; i += 8, o += 6)
                if (DecodeEight(in + i, out + o) >> 24) break;
            for (; i + 4 <= n; i += 4, o += 3) {
                const std::uint8_t a = kBase64Value[in[i]], b = kBase64Value[in[i + 1]],
                                   c = kBase64Value[in[i + 2]], d = kBase64Value[in[i + 3]];
                if ((a | b | c | d) >= 64) break;
                const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
                out[o] = static_cast<std::uint8_t>(v >> 16);
                out[o + 1] = static_cast<std::uint8_t>(v >> 8);
                out[o + 2] = static_cast<std::uint8_t>(v);
            }
            if (i == n) break;
        }
        const std::uint8_t v = kBase64Value[in[i]];
        if (v < 64) {
            if (count == 0) groupStart = i;
            acc = (acc << 6) | v;
            if (++count == 4) {
                out[o] = static_cast<std::uint8_t>(acc >> 16);
                out[o + 1] = static_cast<std::uint8_t>(acc >> 8);
                out[o + 2] = static_cast<std::uint8_t>(acc);
                o += 3;
                count = 0;
                acc = 0;
            }
        } else if (v == kB64Space) {
            continue;
        } else if (v == kB64Pad) {
            if (count < 2) return fail(DecodeErrorKind::MisplacedPadding, i);
            // The group ends here; at most 4 - count padding characters and blank space may follow.
            int pads = 4 - count - 1;
            for (std::size_t j = i + 1; j < n; ++j) {
                const std::uint8_t w = kBase64Value[in[j]];
                if (w == kB64Space) continue;
                if (w == kB64Pad && pads > 0) {
                    --pads;
                    continue;
                }
                return fail(w == kB64Invalid ? DecodeErrorKind::InvalidCharacter : DecodeErrorKind::DataAfterPadding, j);
            }
            break;
        } else {
            return fail(DecodeErrorKind::InvalidCharacter, i);
        }
    }
    if (count == 1) return fail(DecodeErrorKind::IncompleteGroup, groupStart);
    if (count == 2) {
        out[o++] = static_cast<std::uint8_t>(acc >> 4);
    } else if (count == 3) {
        out[o++] = static_cast<std::uint8_t>(acc >> 10);
        out[o++] = static_cast<std::uint8_t>(acc >> 2);
    }
    return DecodeIntoResult{o, std::nullopt};
}

DecodeResult DecodeBase64(std::span<const std::uint8_t> text) {
    return DecodeToBlock(text, Base64DecodedMaxSize(text.size()), DecodeBase64Into);
}

} // namespace platform::codecs
