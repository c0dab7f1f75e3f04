// AVX-512 kernels (with the VBMI byte permutes and the VBMI2 byte compress).
// Base64 follows the published vector method of Muła and Lemire: bytes spread to
// 32-bit lanes, 6-bit fields cut out with multishift, the alphabet looked up with
// a byte permute; decoding reverses it with multiply-adds.
#include "platform/codecs/Simd.h"

#include "platform/codecs/Base64.h"
#include "platform/codecs/CodecTables.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// GCC 12's AVX-512 headers trip these on their own undefined-vector helpers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace platform::codecs::detail {

#if defined(__x86_64__)

#define TARNEX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,lzcnt,popcnt,prfchw")))

namespace {

inline std::uint64_t LowMask(unsigned n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

TARNEX_AVX512 inline __m512i Base64EncodeVector(__m512i bytes) {
    // Per 3-byte group a b c the lane holds b a c b; the shifts then pick the four fields.
    const __m512i spread = _mm512_set_epi8(
        46, 47, 45, 46, 43, 44, 42, 43, 40, 41, 39, 40, 37, 38, 36, 37,
        34, 35, 33, 34, 31, 32, 30, 31, 28, 29, 27, 28, 25, 26, 24, 25,
        22, 23, 21, 22, 19, 20, 18, 19, 16, 17, 15, 16, 13, 14, 12, 13,
        10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m512i shifts = _mm512_set1_epi64(0x3036242a1016040aLL);
    const __m512i alphabet = _mm512_loadu_si512(kBase64Alphabet);
    const __m512i fields = _mm512_multishift_epi64_epi8(shifts, _mm512_permutexvar_epi8(spread, bytes));
    return _mm512_permutexvar_epi8(fields, alphabet);
}

// 64 six-bit values to 48 bytes (in the low 48 bytes of the result).
TARNEX_AVX512 inline __m512i Base64PackValues(__m512i values) {
    const __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
    const __m512i words = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
    const __m512i pack = _mm512_set_epi8(
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        60, 61, 62, 56, 57, 58, 52, 53, 54, 48, 49, 50, 44, 45, 46, 40,
        41, 42, 36, 37, 38, 32, 33, 34, 28, 29, 30, 24, 25, 26, 20, 21,
        22, 16, 17, 18, 12, 13, 14, 8, 9, 10, 4, 5, 6, 0, 1, 2);
    return _mm512_permutexvar_epi8(pack, words);
}

constexpr std::uint64_t kMask48 = (1ull << 48) - 1;

// Asks for the lines `kAhead` past `in` and `out` that `inBytes` and `outBytes` reach.
TARNEX_AVX512 inline void AskAhead(const std::uint8_t* in, std::size_t inBytes, const std::uint8_t* out, std::size_t outBytes) {
    for (std::size_t k = 0; k < inBytes; k += 64) _mm_prefetch(reinterpret_cast<const char*>(in + kAhead + k), _MM_HINT_T0);
    for (std::size_t k = 0; k < outBytes; k += 64) _mm_prefetch(reinterpret_cast<const char*>(out + kAhead + k), _MM_HINT_ET0);
}

// Hex digit values of either case; *valid gets the lanes that are digits.
TARNEX_AVX512 inline __m512i HexValues(__m512i c, __mmask64* valid) {
    const __m512i d = _mm512_sub_epi8(c, _mm512_set1_epi8('0'));
    const __m512i a = _mm512_sub_epi8(_mm512_or_si512(c, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a'));
    const __mmask64 isDigit = _mm512_cmplt_epu8_mask(d, _mm512_set1_epi8(10));
    const __mmask64 isLetter = _mm512_cmplt_epu8_mask(a, _mm512_set1_epi8(6));
    *valid = isDigit | isLetter;
    return _mm512_mask_add_epi8(d, isLetter, a, _mm512_set1_epi8(10));
}

TARNEX_AVX512 inline __mmask64 UrlUnreserved(__m512i c) {
    const __m512i letter = _mm512_sub_epi8(_mm512_or_si512(c, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a'));
    const __m512i digit = _mm512_sub_epi8(c, _mm512_set1_epi8('0'));
    const __m512i dashDot = _mm512_sub_epi8(c, _mm512_set1_epi8('-'));
    return _mm512_cmplt_epu8_mask(letter, _mm512_set1_epi8(26)) | _mm512_cmplt_epu8_mask(digit, _mm512_set1_epi8(10))
           | _mm512_cmplt_epu8_mask(dashDot, _mm512_set1_epi8(2)) | _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('_'))
           | _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('~'));
}

TARNEX_AVX512 std::size_t Base64EncodeFlatVbmi(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 48, out += 64)
        _mm512_storeu_si512(out, Base64EncodeVector(_mm512_loadu_si512(in + i)));
    for (; i + 48 <= n; i += 48, out += 64)
        _mm512_storeu_si512(out, Base64EncodeVector(_mm512_maskz_loadu_epi8(kMask48, in + i)));
    return i;
}

TARNEX_AVX512 std::size_t Base64EncodeLinesVbmi(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                                std::size_t lineWidth, std::size_t* outWritten) {
    const std::size_t perLine = lineWidth / 4 * 3;
    const std::size_t tailBytes = perLine % 48;
    const unsigned tailChars = static_cast<unsigned>(tailBytes / 3 * 4);
    const __m512i crlf = _mm512_set1_epi16(0x0A0D);
    const __mmask64 crlfAt = 3ull << tailChars;
    std::uint8_t* const start = out;
    std::size_t i = 0;
    // MIME's 76 columns, whole loads and stores while the input runs on far enough.
    const std::size_t lineOut = lineWidth + 2;
    for (; perLine == 57 && n - i >= perLine + 64; i += perLine, out += lineOut) {
        AskAhead(in + i, perLine, out, lineOut);
        const __m512i head = Base64EncodeVector(_mm512_loadu_si512(in + i));
        const __m512i tail = Base64EncodeVector(_mm512_loadu_si512(in + i + 48));
        _mm512_storeu_si512(out, head);
        _mm512_storeu_si512(out + 64, _mm512_mask_mov_epi8(tail, crlfAt, crlf));
    }
    while (n - i > perLine) {
        const std::uint8_t* line = in + i;
        // Full loads and stores where the input and output run on far enough;
        // bytes stored past the line are written over by what follows.
        const bool roomy = n - i >= perLine + 64;
        std::size_t j = 0;
        for (; j + 48 <= perLine; j += 48, out += 64) {
            const __m512i bytes = roomy ? _mm512_loadu_si512(line + j) : _mm512_maskz_loadu_epi8(kMask48, line + j);
            _mm512_storeu_si512(out, Base64EncodeVector(bytes));
        }
        if (tailBytes) {
            const __m512i bytes = roomy ? _mm512_loadu_si512(line + j)
                                        : _mm512_maskz_loadu_epi8(LowMask(static_cast<unsigned>(tailBytes)), line + j);
            const __m512i v = _mm512_mask_mov_epi8(Base64EncodeVector(bytes), crlfAt, crlf);
            if (roomy)
                _mm512_storeu_si512(out, v);
            else
                _mm512_mask_storeu_epi8(out, LowMask(tailChars + 2), v);
            out += tailChars + 2;
        } else {
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
        }
        i += perLine;
    }
    *outWritten = static_cast<std::size_t>(out - start);
    return i;
}

// Value of each ASCII character that is a Base64 digit, 0x80 for any other.
alignas(64) constexpr auto kBase64DigitValue = [] {
    std::array<std::uint8_t, 128> t{};
    for (int c = 0; c < 128; ++c) t[c] = kBase64Value[c] < 64 ? kBase64Value[c] : 0x80;
    return t;
}();

// A MIME line's 76 Base64 characters and CR LF to 57 bytes, writing 112; false,
// and nothing written, when the line is anything else. `digitsLo` and
// `digitsHi` hold kBase64DigitValue.
TARNEX_AVX512 inline bool DecodeMimeLineVbmi(const std::uint8_t* line, std::uint8_t* out, __m512i digitsLo,
                                             __m512i digitsHi) {
    const __m512i head = _mm512_loadu_si512(line);
    const __m512i tail = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 64)));
    const __m512i headValues = _mm512_permutex2var_epi8(digitsLo, head, digitsHi);
    const __m512i tailValues = _mm512_permutex2var_epi8(digitsLo, tail, digitsHi);
    // The sign bit of a lane is set for a character beyond ASCII or one that is not a digit.
    const __mmask64 bad = _mm512_movepi8_mask(_mm512_or_si512(head, headValues))
                          | (_mm512_movepi8_mask(_mm512_or_si512(tail, tailValues)) & 0xFFF)
                          | _mm512_mask_cmpneq_epi8_mask(0x3000, tail, _mm512_set1_epi16(0x0A0D));
    if (bad) return false;
    _mm512_storeu_si512(out, Base64PackValues(headValues));
    _mm512_storeu_si512(out + 48, Base64PackValues(tailValues));
    return true;
}

TARNEX_AVX512 std::size_t Base64DecodeVbmi(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                           std::size_t* consumed) {
    // Value of each ASCII character: 0-63, 0x40 for blank space to skip, 0x80 for anything else.
    alignas(64) static constexpr auto kTable = [] {
        std::array<std::uint8_t, 128> t{};
        for (int c = 0; c < 128; ++c) {
            const std::uint8_t v = kBase64Value[c];
            t[c] = v < 64 ? v : v == kB64Space ? 0x40 : 0x80;
        }
        return t;
    }();
    const __m512i tableLo = _mm512_load_si512(kTable.data());
    const __m512i tableHi = _mm512_load_si512(kTable.data() + 64);
    const __m512i iota = _mm512_set_epi8(
        63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36,
        35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8,
        7, 6, 5, 4, 3, 2, 1, 0);

    std::uint8_t* const start = out;
    __m512i pending = _mm512_setzero_si512();  // values not yet decoded
    unsigned count = 0;
    std::size_t i = 0;
    constexpr std::size_t kLine = 78, kLineBytes = 57;  // MIME's 76 columns and CR LF
    const __m512i digitsLo = _mm512_loadu_si512(kBase64DigitValue.data());
    const __m512i digitsHi = _mm512_loadu_si512(kBase64DigitValue.data() + 64);
    std::uint8_t* const end = out + Base64DecodedMaxSize(n);
    for (; i + 64 <= n; i += 64) {
        // MIME lines straight into the output while nothing is pending.
        if (count == 0 && i + kLine + 2 <= n) {
            for (; i + kLine + 2 <= n && end - out >= 112 && DecodeMimeLineVbmi(in + i, out, digitsLo, digitsHi);
                 i += kLine, out += kLineBytes)
                AskAhead(in + i, kLine, out, kLineBytes);
            if (i + 64 > n) break;
        }
        const __m512i chars = _mm512_loadu_si512(in + i);
        const __m512i values = _mm512_permutex2var_epi8(tableLo, chars, tableHi);
        if (_mm512_movepi8_mask(_mm512_or_si512(chars, values))) break;
        const __mmask64 digits = ~_mm512_test_epi8_mask(values, _mm512_set1_epi8(0x40));
        if (digits == ~0ull && count == 0) {
            _mm512_mask_storeu_epi8(out, kMask48, Base64PackValues(values));
            out += 48;
            continue;
        }
        const __m512i packed = _mm512_maskz_compress_epi8(digits, values);
        const unsigned m = static_cast<unsigned>(_mm_popcnt_u64(digits));
        // Append the new values behind the pending ones.
        const __m512i after = _mm512_or_si512(_mm512_sub_epi8(iota, _mm512_set1_epi8(static_cast<char>(count))),
                                              _mm512_set1_epi8(64));
        const __m512i index = _mm512_mask_blend_epi8(LowMask(count), after, iota);
        const __m512i joined = _mm512_permutex2var_epi8(pending, index, packed);
        if (count + m < 64) {
            pending = joined;
            count += m;
            continue;
        }
        _mm512_mask_storeu_epi8(out, kMask48, Base64PackValues(joined));
        out += 48;
        const unsigned used = 64 - count;
        pending = _mm512_permutexvar_epi8(_mm512_add_epi8(iota, _mm512_set1_epi8(static_cast<char>(used))), packed);
        count = m - used;
    }
    // Whole groups of the pending values; the rest is left to the caller with the text behind it.
    alignas(64) std::uint8_t rest[64];
    _mm512_store_si512(rest, pending);
    out = DecodeValueGroups(rest, count, out);
    *consumed = BackOverDigits(in, i, count % 4);
    return static_cast<std::size_t>(out - start);
}

TARNEX_AVX512 std::size_t HexEncodeAvx512(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    const __m512i digits = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigitsUpper)));
    const __m512i low = _mm512_set1_epi16(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32, out += 64) {
        __builtin_prefetch(in + i + 2048, 0, 3);
        __builtin_prefetch(out + 4096, 1, 3);
        const __m512i w = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        // High nibble to the first byte of each pair, low nibble to the second.
        const __m512i nibbles = _mm512_or_si512(_mm512_srli_epi16(w, 4), _mm512_slli_epi16(_mm512_and_si512(w, low), 8));
        _mm512_storeu_si512(out, _mm512_shuffle_epi8(digits, nibbles));
    }
    return i;
}

TARNEX_AVX512 std::size_t HexDecodeAvx512(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                          std::size_t* consumed) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64, out += 32) {
        __mmask64 valid;
        const __m512i v = HexValues(_mm512_loadu_si512(in + i), &valid);
        if (valid != ~0ull) break;
        const __m512i words = _mm512_maddubs_epi16(v, _mm512_set1_epi16(0x0110));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(words));
    }
    *consumed = i;
    return i / 2;
}

TARNEX_AVX512 std::size_t UrlCountEscapesAvx512(const std::uint8_t* in, std::size_t n, std::size_t* consumed) {
    std::size_t i = 0, escapes = 0;
    for (; i + 64 <= n; i += 64) escapes += _mm_popcnt_u64(~UrlUnreserved(_mm512_loadu_si512(in + i)));
    *consumed = i;
    return escapes;
}

// Shared loop of the URL and quoted-printable decoders: `marker` and two hex
// digits become one byte. Blocks advance by 64 whatever they hold: an escape in
// the last two lanes takes its digits from the next block, which then drops them.
// Stops before the first lane in `stopLanes(block, next)` and before a malformed escape.
template <char kMarker, bool kQuotedPrintable>
TARNEX_AVX512 inline std::size_t DecodeEscapesLoop(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                                   std::size_t* consumed, std::size_t* trailingBlanks) {
    std::uint8_t* const start = out;
    std::uint64_t carry = 0;  // lanes at the start of the block that are digits of an escape before it
    std::size_t blanks = 0;
    std::size_t i = 0;
    for (; i + 66 <= n; i += 64) {
        const __m512i c = _mm512_loadu_si512(in + i);
        const __m512i next = _mm512_loadu_si512(in + i + 1);
        const std::uint64_t marks = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(kMarker));
        __mmask64 valid1, valid2;
        const __m512i hi = HexValues(next, &valid1);
        const __m512i lo = HexValues(_mm512_loadu_si512(in + i + 2), &valid2);
        std::uint64_t stop = marks & ~std::uint64_t(valid1 & valid2);
        std::uint64_t blank = 0;
        if constexpr (kQuotedPrintable) {
            // Blanks that end a line are trimmed by the plain path.
            blank = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(' ')) | _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('\t'));
            const std::uint64_t breakNext = _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8('\r'))
                                            | _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8('\n'));
            stop |= blank & breakNext;
        }
        const unsigned limit = stop ? static_cast<unsigned>(_tzcnt_u64(stop)) : 64;
        const std::uint64_t inBlock = LowMask(limit);
        const std::uint64_t escapes = marks & inBlock;
        // Mask before shifting: a non-digit lane must not spill into its neighbour.
        const __m512i decoded = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(hi, _mm512_set1_epi8(0x0F)), 4), lo);
        const __m512i v = _mm512_mask_mov_epi8(c, escapes, decoded);
        const std::uint64_t keep = ~((escapes << 1) | (escapes << 2) | carry) & inBlock;
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
        out += _mm_popcnt_u64(keep);
        if constexpr (kQuotedPrintable) {
            const std::uint64_t solid = ~blank & inBlock;
            blanks = solid ? limit - (64 - static_cast<unsigned>(_lzcnt_u64(solid))) : blanks + limit;
        }
        if (limit < 64) {
            *consumed = i + limit;
            *trailingBlanks = blanks;
            return static_cast<std::size_t>(out - start);
        }
        carry = ((escapes >> 63) ? 3u : 0u) | ((escapes >> 62) & 1u);
    }
    *consumed = i + static_cast<std::size_t>(_mm_popcnt_u64(carry));
    *trailingBlanks = blanks;
    return static_cast<std::size_t>(out - start);
}

TARNEX_AVX512 std::size_t UrlDecodeVbmi2(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                         std::size_t* consumed) {
    std::size_t blanks = 0;
    return DecodeEscapesLoop<'%', false>(in, n, out, consumed, &blanks);
}

TARNEX_AVX512 std::size_t QpDecodeVbmi2(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                        std::size_t* consumed, std::size_t* trailingBlanks) {
    return DecodeEscapesLoop<'=', true>(in, n, out, consumed, trailingBlanks);
}

TARNEX_AVX512 std::size_t QpEncodeBlockAvx512(const std::uint8_t* in, std::size_t avail, std::uint8_t* out,
                                              unsigned* column) {
    if (avail < 65) return 0;
    const __m512i c = _mm512_loadu_si512(in);
    const __m512i next = _mm512_loadu_si512(in + 1);
    const std::uint64_t printable =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(c, _mm512_set1_epi8(33)), _mm512_set1_epi8(94))
        & ~_mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('='));
    const std::uint64_t blank = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(' ')) | _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('\t'));
    const std::uint64_t cr = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('\r'));
    const std::uint64_t lf = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8('\n'));
    const std::uint64_t crNext = _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8('\r'));
    const std::uint64_t lfNext = _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8('\n'));
    // Lanes that need an escape, or CR LF pairs not wholly in the block: stop before the first.
    const std::uint64_t bad = ~(printable | blank | cr | lf) | (blank & crNext) | (cr & ~lfNext) | (cr & (1ull << 63))
                              | (lf & ~(cr << 1));
    unsigned limit = bad ? static_cast<unsigned>(_tzcnt_u64(bad)) : 64;
    // Stop too where a line would need a soft break.
    limit = QpLiteralFit(lf, limit, column);
    if (limit == 0) return 0;
    if (out) _mm512_storeu_si512(out, c);
    return limit;
}

TARNEX_AVX512 std::size_t QpEncodeChunkVbmi2(const std::uint8_t* in, std::size_t avail, std::uint8_t* out,
                                             unsigned* column, std::size_t* written) {
    if (avail < 18 || *column > 75) return 0;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
    const unsigned printable = _mm_cmplt_epu8_mask(_mm_sub_epi8(x, _mm_set1_epi8(33)), _mm_set1_epi8(94))
                               & ~unsigned(_mm_cmpeq_epi8_mask(x, _mm_set1_epi8('=')));
    const unsigned blank = _mm_cmpeq_epi8_mask(x, _mm_set1_epi8(' ')) | _mm_cmpeq_epi8_mask(x, _mm_set1_epi8('\t'));
    const unsigned lineEnd = _mm_cmpeq_epi8_mask(x, _mm_set1_epi8('\r')) | _mm_cmpeq_epi8_mask(x, _mm_set1_epi8('\n'));
    // CR, LF and a blank before a CR are the plain path's.
    const unsigned stop = lineEnd | (blank & _mm_cmpeq_epi8_mask(x1, _mm_set1_epi8('\r')));
    unsigned limit = stop ? static_cast<unsigned>(_tzcnt_u32(stop)) : 16;
    if (limit == 0) return 0;
    const unsigned escaped = ~(printable | blank) & ((1u << limit) - 1);

    // Output length after each lane: prefix sums of 1 or 3.
    __m128i len = _mm_mask_blend_epi8(static_cast<__mmask16>(escaped), _mm_set1_epi8(1), _mm_set1_epi8(3));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 1));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 2));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 4));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 8));
    const unsigned col = *column;
    // The first lane that would pass column 75 gets a soft break before it.
    const unsigned over = _mm_cmpgt_epu8_mask(len, _mm_set1_epi8(static_cast<char>(75 - col)))
                          & ((1u << limit) - 1);
    unsigned brk = over ? static_cast<unsigned>(_tzcnt_u32(over)) : 16;
    // The last byte before a line break may reach column 76: the plain path decides that one.
    if (brk < limit && brk + 1 == limit) {
        limit = brk;
        brk = 16;
        if (limit == 0) return 0;
    }
    alignas(16) std::uint8_t sums[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), len);
    const unsigned total = sums[limit - 1];
    const unsigned before = brk < limit && brk > 0 ? sums[brk - 1] : 0;

    if (out) {
        const __m512i triple = _mm512_set_epi8(
            15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
            15, 15, 15, 14, 14, 14, 13, 13, 13, 12, 12, 12, 11, 11, 11, 10,
            10, 10, 9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6, 5, 5,
            5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0);
        constexpr std::uint64_t kFirst = 0x0000249249249249ull;
        const __m512i digits = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigitsUpper)));
        const __m512i low = _mm512_set1_epi8(0x0F);
        const __m512i t = _mm512_permutexvar_epi8(triple, _mm512_castsi128_si512(x));
        // Each escaped lane's flag spread to its three output lanes.
        const std::uint64_t esc3 = _pdep_u64(escaped, kFirst) * 7;
        __m512i v = _mm512_mask_mov_epi8(t, kFirst << 1, _mm512_shuffle_epi8(digits, _mm512_and_si512(_mm512_srli_epi16(t, 4), low)));
        v = _mm512_mask_mov_epi8(v, kFirst << 2, _mm512_shuffle_epi8(digits, _mm512_and_si512(t, low)));
        v = _mm512_mask_mov_epi8(v, kFirst & esc3, _mm512_set1_epi8('='));
        const std::uint64_t keep = (kFirst | esc3) & LowMask(3 * limit);
        if (brk < limit) {
            const std::uint64_t first = keep & LowMask(3 * brk);
            const unsigned n1 = static_cast<unsigned>(_mm_popcnt_u64(first));
            _mm512_mask_storeu_epi8(out, LowMask(n1), _mm512_maskz_compress_epi8(first, v));
            out[n1] = '=';
            out[n1 + 1] = '\r';
            out[n1 + 2] = '\n';
            const std::uint64_t second = keep & ~first;
            _mm512_mask_storeu_epi8(out + n1 + 3, LowMask(static_cast<unsigned>(_mm_popcnt_u64(second))),
                                    _mm512_maskz_compress_epi8(second, v));
        } else {
            _mm512_mask_storeu_epi8(out, LowMask(total), _mm512_maskz_compress_epi8(keep, v));
        }
    }
    QpChunkEnd(brk < limit, total, before, column, written);
    return limit;
}

} // namespace

const Kernels* Avx512Kernels() {
    static constexpr Kernels kTable = {
        Base64EncodeFlatVbmi, Base64EncodeLinesVbmi, Base64DecodeVbmi, HexEncodeAvx512, HexDecodeAvx512,
        UrlCountEscapesAvx512, UrlEncodeAvx2, UrlDecodeVbmi2, QpDecodeVbmi2, QpEncodeBlockAvx512, QpEncodeChunkVbmi2,
    };
    return &kTable;
}

#else  // not x86-64: plain paths only

const Kernels* Avx512Kernels() { return nullptr; }

#endif

} // namespace platform::codecs::detail
