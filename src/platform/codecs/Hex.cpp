/*
 * Encodes bytes as upper-case hex pairs and decodes hex text back, each through a kernel that
 * writes into a caller's buffer plus a wrapper that allocates. Both let the active vector kernels
 * take a prefix first, then finish with plain loops. The decoder keeps a pending high digit across
 * whitespace, so a pair may be split by blanks; it reports the first bad byte or a lone final
 * digit.
 */
#include "platform/codecs/Hex.h"

#include "platform/codecs/CodecTables.h"
#include "platform/codecs/Simd.h"

#include <array>
#include <cstring>

namespace platform::codecs {

using namespace detail;

namespace {
// Blank, or tab through CR (0x09 to 0x0D).
bool IsHexSpace(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Both digits of each byte, the first in the low byte.
constexpr auto kDigitPairs = CharacterPairs<4>(kHexDigitsUpper);
}

std::size_t EncodeHexInto(std::span<const std::uint8_t> data, std::uint8_t* out) {
    const std::uint8_t* in = data.data();
    const std::size_t n = data.size();
    std::size_t i = 0;
    // The vector path is used only for 32 or more bytes; it returns how many bytes it consumed,
    // and the plain loops continue from there.
    if (const Kernels* k = ActiveKernels(); k && n >= 32) i = k->hexEncode(in, n, out);
    // Four bytes' digits written as one word.
    for (; i + 4 <= n; i += 4) {
        // On a little-endian target, memcpy stores the low byte first, so bytes 0xAB 0x01 come out
        // as "AB01".
        const std::uint64_t text = kDigitPairs[in[i]] | std::uint64_t(kDigitPairs[in[i + 1]]) << 16
                                   | std::uint64_t(kDigitPairs[in[i + 2]]) << 32
                                   | std::uint64_t(kDigitPairs[in[i + 3]]) << 48;
        std::memcpy(out + 2 * i, &text, 8);
    }
    for (; i < n; ++i) WriteHexByte(out + 2 * i, in[i]);
    return 2 * n;
}

MemoryBlock EncodeHex(std::span<const std::uint8_t> data) {
    MemoryBlock block = MemoryBlock::Uninitialized(HexEncodedSize(data.size()));
    EncodeHexInto(data, block.MutableData());
    return block;
}

DecodeIntoResult DecodeHexInto(std::span<const std::uint8_t> text, std::uint8_t* out) {
    const std::uint8_t* in = text.data();
    const std::size_t n = text.size();
    const Kernels* const fast = ActiveKernels();
    std::size_t i = 0;
    std::size_t o = 0;
    int high = -1;             // pending first digit of a pair
    std::size_t highPos = 0;
    while (i < n) {
        // The vector kernel runs only between pairs, with 64 or more bytes left, because it cannot
        // carry a pending digit.
        if (fast && high < 0 && n - i >= 64) {
            std::size_t used = 0;
            o += fast->hexDecode(in + i, n - i, out + o, &used);
            i += used;
        }
        // Plain path for one block (or to the end).
        const std::size_t stop = (n - i > 64) ? i + 64 : n;
        for (; i < stop; ++i) {
            // Whole pairs of digits in a row, the common case.
            if (high < 0) {
                for (; i + 2 <= stop; i += 2) {
                    const int a = kHexValue[in[i]], b = kHexValue[in[i + 1]];
                    // A negative value marks a non-digit in either byte; the per-byte path below
                    // handles it.
                    if ((a | b) < 0) break;
                    out[o++] = static_cast<std::uint8_t>((a << 4) | b);
                }
                if (i == stop) break;
            }
            const std::uint8_t c = in[i];
            const int v = kHexValue[c];
            if (v < 0) {
                if (IsHexSpace(c)) continue;
                return {0, DecodeError{Codec::Hex, DecodeErrorKind::InvalidCharacter, i, c}};
            }
            if (high < 0) {
                high = v;
                highPos = i;
            } else {
                out[o++] = static_cast<std::uint8_t>((high << 4) | v);
                high = -1;
            }
        }
    }
    // For "ABC", the lone "C" fails at offset 2, which the message reports as position 3.
    if (high >= 0) return {0, DecodeError{Codec::Hex, DecodeErrorKind::OddDigitCount, highPos, in[highPos]}};
    return {o, std::nullopt};
}

DecodeResult DecodeHex(std::span<const std::uint8_t> text) {
    // Text of n bytes holds at most n / 2 pairs.
    return DecodeToBlock(text, HexDecodedMaxSize(text.size()), DecodeHexInto);
}

} // namespace platform::codecs
