// AVX2 kernels. Base64 follows the published vector method of Muła and Lemire
// (bytes spread to 32-bit lanes, fields cut out with multiplies, the alphabet
// found from a range offset; decoding reverses it with multiply-adds). AVX2 has
// no byte compress: dropping bytes (blank space in Base64, escape digits when
// decoding) uses a shuffle per 8 bytes from a table, and escaping a shuffle from
// a table of escape patterns: per 8 bytes for URL, per 4 for quoted-printable.
// Only unaligned loads and stores: some compilers cannot align the stack to 32.
#include "platform/codecs/Simd.h"

#include "platform/codecs/Base64.h"
#include "platform/codecs/CodecTables.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::codecs::detail {

#if defined(__x86_64__)

#define TARNEX_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,prfchw")))

namespace {

// For each 8-bit mask of lanes to keep, the shuffle that packs them to the front.
constexpr auto kCompact = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned k = 0;
        for (unsigned lane = 0; lane < 8; ++lane)
            if (m >> lane & 1) t[m][k++] = static_cast<std::uint8_t>(lane);
        for (; k < 8; ++k) t[m][k] = 0x80;
    }
    return t;
}();

// For each 4-bit mask of escaped bytes, the shuffle that turns a source of four
// bytes, their four high digits, four low digits and four markers into the
// escaped text; and that text's length.
constexpr auto kExpand = [] {
    std::array<std::array<std::uint8_t, 16>, 16> t{};
    for (unsigned m = 0; m < 16; ++m) {
        unsigned k = 0;
        for (unsigned lane = 0; lane < 4; ++lane) {
            if (m >> lane & 1) {
                t[m][k++] = 12;
                t[m][k++] = static_cast<std::uint8_t>(4 + lane);
                t[m][k++] = static_cast<std::uint8_t>(8 + lane);
            } else {
                t[m][k++] = static_cast<std::uint8_t>(lane);
            }
        }
        for (; k < 16; ++k) t[m][k] = 0x80;
    }
    return t;
}();
constexpr unsigned ExpandedLength(unsigned m4) { return 4 + 2 * static_cast<unsigned>(__builtin_popcount(m4)); }

// For each 8-bit mask of escaped bytes, the shuffle that turns eight bytes given
// as pairs (the byte or its high digit, then its low digit) into their URL text.
// Lanes that get the "%" hold 0x80, which the shuffle turns into 0: every other
// lane of the text is above "%", so a maximum puts it in.
alignas(32) constexpr auto kUrlExpand = [] {
    std::array<std::array<std::uint8_t, 32>, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned k = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if (m >> lane & 1) t[m][k++] = 0x80;
            t[m][k++] = static_cast<std::uint8_t>(2 * lane);
            if (m >> lane & 1) t[m][k++] = static_cast<std::uint8_t>(2 * lane + 1);
        }
        for (; k < 32; ++k) t[m][k] = 0x80;
    }
    return t;
}();

TARNEX_AVX2 inline __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TARNEX_AVX2 inline void Store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
TARNEX_AVX2 inline __m128i Load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
TARNEX_AVX2 inline void Store16(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
TARNEX_AVX2 inline __m256i Table(const void* p) { return _mm256_broadcastsi128_si256(Load16(p)); }
TARNEX_AVX2 inline unsigned Mask(__m256i v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
TARNEX_AVX2 inline __m256i Eq(__m256i v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }
// Lanes where x < limit, unsigned.
TARNEX_AVX2 inline __m256i Below(__m256i x, std::uint8_t limit) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(static_cast<char>(limit - 1))), x);
}
TARNEX_AVX2 inline __m256i HighNibbles(__m256i v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)); }
TARNEX_AVX2 inline __m256i LowNibbles(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi8(0x0F)); }
inline unsigned LowMask32(unsigned n) { return n >= 32 ? ~0u : (1u << n) - 1; }

// Writes the lanes of `v` whose bit in `keep` is set, in order; returns how many.
// Writes up to 8 bytes past them.
TARNEX_AVX2 inline unsigned Compact(__m256i v, unsigned keep, std::uint8_t* out) {
    const __m128i halves[2] = {_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)};
    unsigned written = 0;
    for (unsigned g = 0; g < 4; ++g) {
        const unsigned m = keep >> (8 * g) & 0xFF;
        __m128i index = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact[m].data()));
        if (g & 1) index = _mm_add_epi8(index, _mm_set1_epi8(8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), _mm_shuffle_epi8(halves[g >> 1], index));
        written += static_cast<unsigned>(_mm_popcnt_u32(m));
    }
    return written;
}

// Four groups of four bytes from `bytes` with the escaped ones (bit set in
// `escaped`) written as marker and two upper-case hex digits. Writes up to 12
// bytes past the text; returns its length.
TARNEX_AVX2 inline unsigned Escape16(__m128i bytes, unsigned escaped, char marker, std::uint8_t* out) {
    const __m128i digits = Load16(kHexDigitsUpper);
    const __m128i hi = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F)));
    const __m128i lo = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, _mm_set1_epi8(0x0F)));
    const __m128i mark = _mm_set1_epi8(marker);
    const __m128i a = _mm_unpacklo_epi32(bytes, hi), b = _mm_unpacklo_epi32(lo, mark);
    const __m128i c = _mm_unpackhi_epi32(bytes, hi), d = _mm_unpackhi_epi32(lo, mark);
    const __m128i sources[4] = {_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), _mm_unpacklo_epi64(c, d),
                                _mm_unpackhi_epi64(c, d)};
    unsigned written = 0;
    for (unsigned g = 0; g < 4; ++g) {
        const unsigned m = escaped >> (4 * g) & 0xF;
        Store16(out + written, _mm_shuffle_epi8(sources[g], Load16(kExpand[m].data())));
        written += ExpandedLength(m);
    }
    return written;
}

// Asks for the lines `kAhead` past `in` and `out` that `inBytes` and `outBytes` reach.
TARNEX_AVX2 inline void AskAhead(const std::uint8_t* in, std::size_t inBytes, const std::uint8_t* out, std::size_t outBytes) {
    for (std::size_t k = 0; k < inBytes; k += 64) _mm_prefetch(reinterpret_cast<const char*>(in + kAhead + k), _MM_HINT_T0);
    for (std::size_t k = 0; k < outBytes; k += 64) _mm_prefetch(reinterpret_cast<const char*>(out + kAhead + k), _MM_HINT_ET0);
}

// Six-bit fields of the 3-byte groups spread as b a c b over 32-bit lanes, as characters.
TARNEX_AVX2 inline __m256i Base64EncodeSpread(__m256i s) {
    const __m256i t1 = _mm256_mulhi_epu16(_mm256_and_si256(s, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i t3 = _mm256_mullo_epi16(_mm256_and_si256(s, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i index = _mm256_or_si256(t1, t3);
    // Offset to the character by range: 0-25 (0), 26-51 (1), 52-61 (2-11), 62 (12), 63 (13).
    const __m256i range = _mm256_sub_epi8(_mm256_subs_epu8(index, _mm256_set1_epi8(51)),
                                          _mm256_cmpgt_epi8(index, _mm256_set1_epi8(25)));
    const __m256i offsets = _mm256_setr_epi8('A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0,
                                             'A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0);
    return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), index);
}

// Base64 of 24 bytes (read exactly) as 32 characters.
TARNEX_AVX2 inline __m256i Base64Encode24(const std::uint8_t* in) {
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(in)), Load16(in + 8), 1);
    // Per 3-byte group a b c the 32-bit lane holds b a c b; the high half starts at byte 12, its index 4.
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                            5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14);
    return Base64EncodeSpread(_mm256_shuffle_epi8(v, spread));
}

// The same for 24 bytes that have 4 readable bytes before them: one load from 4
// bytes back puts each half's 12 bytes where an in-lane shuffle reaches them.
TARNEX_AVX2 inline __m256i Base64Encode24After4(const std::uint8_t* in) {
    const __m256i spread = _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    return Base64EncodeSpread(_mm256_shuffle_epi8(Load(in - 4), spread));
}

// 32 six-bit values to 24 bytes, 12 in the low 12 bytes of each half.
TARNEX_AVX2 inline __m256i Base64PackHalves(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    return _mm256_shuffle_epi8(words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                                       2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// 32 six-bit values to 24 bytes, in the low 24 bytes of the result.
TARNEX_AVX2 inline __m256i Base64PackValues(__m256i values) {
    return _mm256_permutevar8x32_epi32(Base64PackHalves(values), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

// Hex digit values of either case; *valid gets the lanes that are digits.
TARNEX_AVX2 inline __m256i HexValues(__m256i c, __m256i* valid) {
    const __m256i d = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
    const __m256i a = _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i isLetter = Below(a, 6);
    *valid = _mm256_or_si256(Below(d, 10), isLetter);
    return _mm256_blendv_epi8(d, _mm256_add_epi8(a, _mm256_set1_epi8(10)), isLetter);
}

// Lanes outside A-Z a-z 0-9 - . _ ~, from a bit per character set on the high
// nibble's row that the low nibble's column must share.
TARNEX_AVX2 inline __m256i UrlReservedLanes(__m256i c) {
    alignas(16) static constexpr std::uint8_t kRows[16] = {0, 0, 0x01, 0x02, 0x04, 0x08, 0x04, 0x10};
    alignas(16) static constexpr std::uint8_t kColumns[16] = {0x1A, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E,
                                                              0x1E, 0x1E, 0x1C, 0x04, 0x04, 0x05, 0x15, 0x0C};
    const __m256i both = _mm256_and_si256(_mm256_shuffle_epi8(Table(kRows), HighNibbles(c)),
                                          _mm256_shuffle_epi8(Table(kColumns), LowNibbles(c)));
    return _mm256_cmpeq_epi8(both, _mm256_setzero_si256());
}
TARNEX_AVX2 inline unsigned UrlReserved(__m256i c) { return Mask(UrlReservedLanes(c)); }

TARNEX_AVX2 std::size_t Base64EncodeFlat(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::size_t i = 0;
    if (n >= 24) {
        Store(out, Base64Encode24(in));
        i = 24;
        out += 32;
    }
    for (; i + 28 <= n; i += 24, out += 32) Store(out, Base64Encode24After4(in + i));
    for (; i + 24 <= n; i += 24, out += 32) Store(out, Base64Encode24(in + i));  // reads no further than the input
    return i;
}

// A line of 48 bytes and a tail, the tail's characters followed by CR LF (at
// `breakMask`); reads 4 bytes before the line, writes up to 96 bytes.
TARNEX_AVX2 inline void EncodeLine48(const std::uint8_t* line, std::uint8_t* out, __m256i crlf, __m256i breakMask) {
    Store(out, Base64Encode24After4(line));
    Store(out + 32, Base64Encode24After4(line + 24));
    Store(out + 64, _mm256_blendv_epi8(Base64Encode24After4(line + 48), crlf, breakMask));
}

// Two MIME lines (57 bytes each) as 76 characters, CR LF, 76 characters, CR LF;
// reads 4 bytes before them and 7 past, writes 158 bytes. The first line's
// last 9 bytes and the second line's first 12 share one block.
TARNEX_AVX2 inline void EncodeMimeLinePair(const std::uint8_t* p, std::uint8_t* out, __m256i crlf) {
    Store(out, Base64Encode24After4(p));
    Store(out + 32, Base64Encode24After4(p + 24));
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i shared = Base64EncodeSpread(_mm256_shuffle_epi8(
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 57), reinterpret_cast<const __m128i*>(p + 48)), spread));
    const __m256i firstEnd = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    Store16(out + 64, _mm256_castsi256_si128(_mm256_blendv_epi8(shared, crlf, firstEnd)));
    Store16(out + 78, _mm256_extracti128_si256(shared, 1));
    Store(out + 94, Base64Encode24After4(p + 69));
    const __m256i secondEnd = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0);
    Store(out + 126, _mm256_blendv_epi8(Base64Encode24After4(p + 93), crlf, secondEnd));
}

TARNEX_AVX2 std::size_t Base64EncodeLines(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                          std::size_t lineWidth, std::size_t* outWritten) {
    const std::size_t perLine = lineWidth / 4 * 3;
    const std::size_t whole = perLine / 24 * 24;
    const std::size_t tailBytes = perLine - whole;
    const unsigned tailChars = static_cast<unsigned>(tailBytes / 3 * 4);
    // CR LF laid over the lanes after the tail's characters.
    alignas(32) std::uint8_t breakLanes[32] = {};
    if (tailChars + 2 <= 32) {
        breakLanes[tailChars] = 0xFF;
        breakLanes[tailChars + 1] = 0xFF;
    }
    const __m256i breakMask = Load(breakLanes);
    const __m256i crlf = _mm256_set1_epi16(0x0A0D);  // the tail's length is even: CR falls on even lanes
    std::uint8_t* const start = out;
    std::size_t i = 0;
    // The tail reads up to 24 bytes past the line and writes up to 32 past its
    // characters: both stay inside what the following lines read and write.
    while (n - i >= perLine + 32) {
        const std::uint8_t* line = in + i;
        if (whole == 48 && tailBytes && i != 0) {
            // MIME's 76 columns, straight through.
            const std::size_t lineOut = 64 + tailChars + 2;
            if (perLine == 57 && n - i >= 2 * perLine + 32) {
                AskAhead(line, 2 * perLine, out, 2 * lineOut);
                EncodeMimeLinePair(line, out, crlf);
                out += 2 * lineOut;
                i += 2 * perLine;
                continue;
            }
            EncodeLine48(line, out, crlf, breakMask);
            out += lineOut;
            i += perLine;
            continue;
        }
        std::size_t j = 0;
        if (i == 0 && whole) {
            Store(out, Base64Encode24(line));
            j = 24;
            out += 32;
        }
        for (; j < whole; j += 24, out += 32) Store(out, Base64Encode24After4(line + j));
        if (tailBytes) {
            const __m256i chars = i + whole >= 4 ? Base64Encode24After4(line + whole) : Base64Encode24(line + whole);
            Store(out, _mm256_blendv_epi8(chars, crlf, breakMask));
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

// Decodes the whole blocks of 32 staged values (all whole groups when `all`)
// into `out`, which ends at `end`; moves the rest to the front.
TARNEX_AVX2 std::uint8_t* DecodeStaged(std::uint8_t* stage, unsigned* count, std::uint8_t* out, const std::uint8_t* end,
                                       bool all) {
    unsigned k = 0;
    for (; k + 32 <= *count; k += 32, out += 24) {
        const __m256i bytes = Base64PackValues(Load(stage + k));
        if (end - out >= 32) {
            Store(out, bytes);
        } else {
            Store16(out, _mm256_castsi256_si128(bytes));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
        }
    }
    if (all) {
        out = DecodeValueGroups(stage + k, *count - k, out);
        k = *count / 4 * 4;
    }
    std::memmove(stage, stage + k, *count - k);
    *count -= k;
    return out;
}

// Base64 characters of 32 lanes: their values, and masks of the lanes that are
// not digits of the standard alphabet, that are blank space, and that are neither
// a digit of either alphabet nor blank space.
struct Base64Lanes {
    __m256i values;
    unsigned other, blank, invalid;
};

// A bit per character set on the row of the high nibble that the column of the
// low nibble must share: 0x01, 0x02 blank space; 0x04 "+" "/"; 0x08 digits;
// 0x10, 0x20 letters; 0x40 "_"; 0x80 "-".
alignas(16) constexpr std::uint8_t kBase64Rows[16] = {0x01, 0, 0x86, 0x08, 0x10, 0x60, 0x10, 0x20};
alignas(16) constexpr std::uint8_t kBase64Columns[16] = {0x2A, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38,
                                                         0x38, 0x39, 0x31, 0x14, 0x10, 0x91, 0x10, 0x54};
constexpr std::uint8_t kBase64Standard = 0x3C;
// Value minus character by row, "/" moved to row 1.
alignas(16) constexpr std::int8_t kBase64RowOffsets[16] = {0, 16, 19, 4, -65, -65, -71, -71};

// Values of 32 characters of the standard alphabet; lanes holding anything else
// are zero in *standard.
TARNEX_AVX2 inline __m256i Base64StandardValues(__m256i c, __m256i* standard) {
    const __m256i high = HighNibbles(c);
    const __m256i rows = _mm256_and_si256(Table(kBase64Rows), _mm256_set1_epi8(static_cast<char>(kBase64Standard)));
    *standard = _mm256_and_si256(_mm256_shuffle_epi8(rows, high), _mm256_shuffle_epi8(Table(kBase64Columns), LowNibbles(c)));
    return _mm256_add_epi8(c, _mm256_shuffle_epi8(Table(kBase64RowOffsets), _mm256_add_epi8(high, Eq(c, '/'))));
}

TARNEX_AVX2 inline Base64Lanes Base64Translate(__m256i c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i high = HighNibbles(c);
    const __m256i cls = _mm256_and_si256(_mm256_shuffle_epi8(Table(kBase64Rows), high),
                                         _mm256_shuffle_epi8(Table(kBase64Columns), LowNibbles(c)));
    const __m256i row = _mm256_add_epi8(high, Eq(c, '/'));
    Base64Lanes r;
    r.values = _mm256_add_epi8(c, _mm256_shuffle_epi8(Table(kBase64RowOffsets), row));
    r.invalid = Mask(_mm256_cmpeq_epi8(cls, zero));
    r.other = Mask(_mm256_cmpeq_epi8(_mm256_and_si256(cls, _mm256_set1_epi8(kBase64Standard)), zero));
    r.blank = 0;
    if (r.other & ~r.invalid) {
        // The URL-safe digits, and blank space to drop.
        r.values = _mm256_blendv_epi8(r.values, _mm256_add_epi8(c, _mm256_set1_epi8(62 - '-')), Eq(c, '-'));
        r.values = _mm256_blendv_epi8(r.values, _mm256_add_epi8(c, _mm256_set1_epi8(63 - '_')), Eq(c, '_'));
        r.blank = ~Mask(_mm256_cmpeq_epi8(_mm256_and_si256(cls, _mm256_set1_epi8(0x03)), zero));
    }
    return r;
}

// A MIME line's 76 characters to 57 bytes, writing 64; false, and nothing
// written, when one of them is not a digit of the standard alphabet.
TARNEX_AVX2 inline bool DecodeMimeLine(const std::uint8_t* line, std::uint8_t* out) {
    __m256i sa, sb, sc;
    const __m256i a = Base64StandardValues(Load(line), &sa);
    const __m256i b = Base64StandardValues(Load(line + 32), &sb);
    const __m256i c = Base64StandardValues(Load(line + 64), &sc);
    // Only the first 12 lanes of the third block are in the line.
    sc = _mm256_or_si256(sc, _mm256_setr_epi32(0, 0, 0, -1, -1, -1, -1, -1));
    const __m256i all = _mm256_min_epu8(_mm256_min_epu8(sa, sb), sc);
    if (Mask(_mm256_cmpeq_epi8(all, _mm256_setzero_si256())) != 0) return false;
    Store(out, Base64PackValues(a));
    Store(out + 24, Base64PackValues(b));
    Store16(out + 48, _mm256_castsi256_si128(Base64PackHalves(c)));
    return true;
}

// Values of 32 characters of the standard alphabet; *bad gets a nonzero lane for
// each character outside it (bits that a character's high and low nibble share).
TARNEX_AVX2 inline __m256i Base64StandardValuesOrBad(__m256i c, __m256i* bad) {
    alignas(16) static constexpr std::uint8_t kLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                          0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A};
    alignas(16) static constexpr std::uint8_t kHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
    const __m256i high = HighNibbles(c);
    *bad = _mm256_and_si256(_mm256_shuffle_epi8(Table(kLow), LowNibbles(c)), _mm256_shuffle_epi8(Table(kHigh), high));
    return _mm256_add_epi8(c, _mm256_shuffle_epi8(Table(kBase64RowOffsets), _mm256_add_epi8(high, Eq(c, '/'))));
}

// Two MIME lines (76 characters, CR LF, 76 characters; the CR LF pairs already
// checked) to 114 bytes, writing 128; false, and nothing written, when a
// character is not a digit of the standard alphabet. Reads 2 bytes past them.
// The second line's first 16 characters ride in the upper half of the block
// that ends the first line.
TARNEX_AVX2 inline bool DecodeMimeLinePair(const std::uint8_t* p, std::uint8_t* out) {
    __m256i ba, bb, bc, bd, be;
    const __m256i a = Base64StandardValuesOrBad(Load(p), &ba);
    const __m256i b = Base64StandardValuesOrBad(Load(p + 32), &bb);
    const __m256i c = Base64StandardValuesOrBad(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 78),
                                                                    reinterpret_cast<const __m128i*>(p + 64)), &bc);
    const __m256i d = Base64StandardValuesOrBad(Load(p + 94), &bd);
    const __m256i e = Base64StandardValuesOrBad(Load(p + 126), &be);
    // Lanes past each line's end do not count.
    const __m256i inC = _mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, -1);
    const __m256i inE = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, -1, 0);
    const __m256i bad = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(ba, bb), _mm256_and_si256(bc, inC)),
                                        _mm256_or_si256(bd, _mm256_and_si256(be, inE)));
    if (!_mm256_testz_si256(bad, bad)) return false;
    Store(out, Base64PackValues(a));
    Store(out + 24, Base64PackValues(b));
    const __m256i halves = Base64PackHalves(c);
    Store16(out + 48, _mm256_castsi256_si128(halves));
    Store16(out + 57, _mm256_extracti128_si256(halves, 1));
    Store(out + 69, Base64PackValues(d));
    Store(out + 93, Base64PackValues(e));
    return true;
}

TARNEX_AVX2 std::size_t Base64Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed) {
    // Values gather here, blank space dropped, and are decoded 32 at a time.
    constexpr unsigned kStage = 1024;
    std::uint8_t stage[kStage + 64];
    unsigned count = 0;
    std::uint8_t* const start = out;
    std::uint8_t* const end = out + Base64DecodedMaxSize(n);
    // Lines of 76 characters and CR LF, as MIME writes them, decode straight
    // into the output while nothing waits in the stage.
    constexpr std::size_t kLine = 76;
    auto mimeLine = [in, n](std::size_t at) {
        return at + 96 <= n && in[at + kLine] == '\r' && in[at + kLine + 1] == '\n';
    };
    auto mimePair = [in, n](std::size_t at) {
        return at + 160 <= n && in[at + kLine] == '\r' && in[at + kLine + 1] == '\n'
               && in[at + 2 * kLine + 2] == '\r' && in[at + 2 * kLine + 3] == '\n';
    };
    constexpr std::size_t kLineIn = kLine + 2, kLineOut = kLine / 4 * 3;

    std::size_t i = 0;
    while (i + 32 <= n) {
        if (count == 0 && mimeLine(i)) {
            const std::size_t from = i;
            for (; mimePair(i) && end - out >= 128 && DecodeMimeLinePair(in + i, out); i += 2 * kLineIn) {
                AskAhead(in + i, 2 * kLineIn, out, 2 * kLineOut);
                out += 2 * kLineOut;
            }
            for (; mimeLine(i) && end - out >= 64 && DecodeMimeLine(in + i, out); i += kLineIn) out += kLineOut;
            if (i + 32 > n) break;
            if (i != from) continue;
        }
        const Base64Lanes lanes = Base64Translate(Load(in + i));
        if (lanes.invalid) break;
        if (lanes.other == 0) {
            Store(stage + count, lanes.values);
            count += 32;
        } else {
            count += Compact(lanes.values, ~lanes.blank, stage + count);
        }
        i += 32;
        if (count >= kStage) out = DecodeStaged(stage, &count, out, end, false);
    }
    out = DecodeStaged(stage, &count, out, end, true);
    *consumed = BackOverDigits(in, i, count);
    return static_cast<std::size_t>(out - start);
}

TARNEX_AVX2 std::size_t HexEncode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    const __m256i digits = Table(kHexDigitsUpper);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32, out += 64) {
        // Interleaving works per half: with bytes 0-7 and 16-23 in the low half and
        // 8-15 and 24-31 in the high one, each interleave is one output block in order.
        // Both streams asked for ahead, as in the URL encoder: the hardware's own prefetch falls behind.
        __builtin_prefetch(in + i + 2048, 0, 3);
        __builtin_prefetch(out + 4096, 1, 3);
        const __m256i x = _mm256_permute4x64_epi64(Load(in + i), 0xD8);
        const __m256i hi = _mm256_shuffle_epi8(digits, HighNibbles(x));
        const __m256i lo = _mm256_shuffle_epi8(digits, LowNibbles(x));
        Store(out, _mm256_unpacklo_epi8(hi, lo));
        Store(out + 32, _mm256_unpackhi_epi8(hi, lo));
    }
    return i;
}

TARNEX_AVX2 std::size_t HexDecode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed) {
    const __m256i weights = _mm256_set1_epi16(0x0110);  // high digit times 16 plus low digit
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64, out += 32) {
        __m256i validA, validB;
        const __m256i a = HexValues(Load(in + i), &validA);
        const __m256i b = HexValues(Load(in + i + 32), &validB);
        if (Mask(_mm256_and_si256(validA, validB)) != ~0u) break;
        const __m256i packed = _mm256_packus_epi16(_mm256_maddubs_epi16(a, weights), _mm256_maddubs_epi16(b, weights));
        Store(out, _mm256_permute4x64_epi64(packed, 0xD8));
    }
    *consumed = i;
    return i / 2;
}

TARNEX_AVX2 std::size_t UrlCountEscapes(const std::uint8_t* in, std::size_t n, std::size_t* consumed) {
    std::size_t i = 0, escapes = 0;
    for (; i + 32 <= n; i += 32) escapes += static_cast<unsigned>(_mm_popcnt_u32(UrlReserved(Load(in + i))));
    *consumed = i;
    return escapes;
}

// 32 bytes ready to be written as URL text: each byte as a pair (the byte, or
// its high digit when escaped, then its low digit), bytes 0-7 and 16-23 in
// `low`, 8-15 and 24-31 in `high`; and the mask of the bytes to escape.
struct UrlBlock {
    __m256i low, high;
    unsigned escaped;
};

TARNEX_AVX2 inline UrlBlock UrlPrepare(const std::uint8_t* in) {
    const __m256i x = Load(in);
    const __m256i escaped = UrlReservedLanes(x);
    const __m256i digits = Table(kHexDigitsUpper);
    const __m256i first = _mm256_blendv_epi8(x, _mm256_shuffle_epi8(digits, HighNibbles(x)), escaped);
    const __m256i second = _mm256_shuffle_epi8(digits, LowNibbles(x));
    return {_mm256_unpacklo_epi8(first, second), _mm256_unpackhi_epi8(first, second), Mask(escaped)};
}

// The text of one group of eight bytes, from its pairs in both halves of `pairs`.
TARNEX_AVX2 inline __m256i UrlGroup(__m256i pairs, unsigned escaped8) {
    const __m256i text = _mm256_shuffle_epi8(pairs, Load(kUrlExpand[escaped8].data()));
    return _mm256_max_epu8(text, _mm256_set1_epi8('%'));
}

TARNEX_AVX2 std::size_t UrlEncode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed) {
    std::uint8_t* const start = out;
    std::size_t i = 0;
    // A block is prepared one step ahead, so the addresses of its four stores are
    // known early. Each store writes up to 24 bytes past its text: the 32 bytes
    // after the block cover them.
    if (n >= 64) {
        UrlBlock block = UrlPrepare(in);
        for (; i + 64 <= n; i += 32) {
            const UrlBlock next = UrlPrepare(in + i + 32);
            const unsigned m = block.escaped;
            // Both streams are asked for well ahead: the hardware's own prefetch
            // falls behind here, and the output lines are wanted for writing.
            __builtin_prefetch(in + i + 2048, 0, 3);
            __builtin_prefetch(out + 4096, 1, 3);
            const unsigned at1 = 8 + 2 * static_cast<unsigned>(_mm_popcnt_u32(m & 0xFF));
            const unsigned at2 = 16 + 2 * static_cast<unsigned>(_mm_popcnt_u32(m & 0xFFFF));
            const unsigned at3 = 24 + 2 * static_cast<unsigned>(_mm_popcnt_u32(m & 0xFFFFFF));
            Store(out, UrlGroup(_mm256_permute4x64_epi64(block.low, 0x44), m & 0xFF));
            Store(out + at1, UrlGroup(_mm256_permute4x64_epi64(block.high, 0x44), m >> 8 & 0xFF));
            Store(out + at2, UrlGroup(_mm256_permute4x64_epi64(block.low, 0xEE), m >> 16 & 0xFF));
            Store(out + at3, UrlGroup(_mm256_permute4x64_epi64(block.high, 0xEE), m >> 24));
            out += 32 + 2 * static_cast<unsigned>(_mm_popcnt_u32(m));
            block = next;
        }
    }
    *consumed = i;
    return static_cast<std::size_t>(out - start);
}

// Shared loop of the URL and quoted-printable decoders: `marker` and two hex
// digits become one byte. Blocks advance by 32 whatever they hold: an escape in
// the last two lanes takes its digits from the next block, which then drops them.
// Stops before a malformed escape and, for quoted-printable, a blank before a line break.
template <char kMarker, bool kQuotedPrintable>
TARNEX_AVX2 inline std::size_t DecodeEscapesLoop(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                                 std::size_t* consumed, std::size_t* trailingBlanks) {
    std::uint8_t* const start = out;
    unsigned carry = 0;  // lanes at the start of the block that are digits of an escape before it
    std::size_t blanks = 0;
    std::size_t i = 0;
    for (; i + 34 <= n; i += 32) {
        const __m256i c = Load(in + i);
        const __m256i next = Load(in + i + 1);
        const __m256i markLanes = Eq(c, kMarker);
        const unsigned marks = Mask(markLanes);
        __m256i valid1, valid2;
        const __m256i hi = HexValues(next, &valid1);
        const __m256i lo = HexValues(Load(in + i + 2), &valid2);
        unsigned stop = marks & ~Mask(_mm256_and_si256(valid1, valid2));
        unsigned blank = 0;
        if constexpr (kQuotedPrintable) {
            // Blanks that end a line are trimmed by the plain path.
            blank = Mask(_mm256_or_si256(Eq(c, ' '), Eq(c, '\t')));
            stop |= blank & Mask(_mm256_or_si256(Eq(next, '\r'), Eq(next, '\n')));
        }
        const unsigned limit = stop ? static_cast<unsigned>(_tzcnt_u32(stop)) : 32;
        const unsigned inBlock = LowMask32(limit);
        const unsigned escapes = marks & inBlock;
        const unsigned keep = ~((escapes << 1) | (escapes << 2) | carry) & inBlock;
        if (keep == ~0u && !escapes) {
            Store(out, c);
            out += 32;
        } else {
            // Mask before shifting: a non-digit lane must not spill into its neighbour.
            const __m256i decoded = _mm256_or_si256(_mm256_slli_epi16(LowNibbles(hi), 4), lo);
            out += Compact(_mm256_blendv_epi8(c, decoded, markLanes), keep, out);
        }
        if constexpr (kQuotedPrintable) {
            const unsigned solid = ~blank & inBlock;
            blanks = solid ? limit - (32 - static_cast<unsigned>(__builtin_clz(solid))) : blanks + limit;
        }
        if (limit < 32) {
            *consumed = i + limit;
            *trailingBlanks = blanks;
            return static_cast<std::size_t>(out - start);
        }
        carry = ((escapes >> 31) ? 3u : 0u) | ((escapes >> 30) & 1u);
    }
    *consumed = i + static_cast<std::size_t>(_mm_popcnt_u32(carry));
    *trailingBlanks = blanks;
    return static_cast<std::size_t>(out - start);
}

TARNEX_AVX2 std::size_t UrlDecode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed) {
    std::size_t blanks = 0;
    return DecodeEscapesLoop<'%', false>(in, n, out, consumed, &blanks);
}

TARNEX_AVX2 std::size_t QpDecode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed,
                                 std::size_t* trailingBlanks) {
    return DecodeEscapesLoop<'=', true>(in, n, out, consumed, trailingBlanks);
}

TARNEX_AVX2 std::size_t QpEncodeBlock(const std::uint8_t* in, std::size_t avail, std::uint8_t* out, unsigned* column) {
    if (avail < 33) return 0;
    const __m256i c = Load(in);
    const __m256i next = Load(in + 1);
    const unsigned printable = Mask(Below(_mm256_sub_epi8(c, _mm256_set1_epi8(33)), 94)) & ~Mask(Eq(c, '='));
    const unsigned blank = Mask(_mm256_or_si256(Eq(c, ' '), Eq(c, '\t')));
    const unsigned cr = Mask(Eq(c, '\r'));
    const unsigned lf = Mask(Eq(c, '\n'));
    const unsigned crNext = Mask(Eq(next, '\r'));
    const unsigned lfNext = Mask(Eq(next, '\n'));
    // Lanes that need an escape, or CR LF pairs not wholly in the block: stop before the first.
    const unsigned bad = ~(printable | blank | cr | lf) | (blank & crNext) | (cr & ~lfNext) | (cr & (1u << 31))
                         | (lf & ~(cr << 1));
    unsigned limit = bad ? static_cast<unsigned>(_tzcnt_u32(bad)) : 32;
    // Stop too where a line would need a soft break.
    limit = QpLiteralFit(lf, limit, column);
    if (limit == 0) return 0;
    // The bytes stored past `limit` lie within what the rest of the input writes.
    if (out) Store(out, c);
    return limit;
}

TARNEX_AVX2 inline __m128i Eq16(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
TARNEX_AVX2 inline unsigned Mask16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
// 0xFF in the lanes whose bit is set in a 16-bit mask.
TARNEX_AVX2 inline __m128i LanesOf(unsigned bits) {
    const __m128i select = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m128i spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)),
                                            _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, select), select);
}

TARNEX_AVX2 std::size_t QpEncodeChunk(const std::uint8_t* in, std::size_t avail, std::uint8_t* out, unsigned* column,
                                      std::size_t* written) {
    // The text is built with up to 64 bytes written past it: the input after the chunk covers them.
    if (avail < 16 + 64 || *column > 75) return 0;
    const __m128i x = Load16(in);
    const __m128i x1 = Load16(in + 1);
    const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(33));
    const unsigned printable = Mask16(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(93)), shifted)) & ~Mask16(Eq16(x, '='));
    const unsigned blank = Mask16(_mm_or_si128(Eq16(x, ' '), Eq16(x, '\t')));
    const unsigned lineEnd = Mask16(_mm_or_si128(Eq16(x, '\r'), Eq16(x, '\n')));
    // CR, LF and a blank before a CR are the plain path's.
    const unsigned stop = lineEnd | (blank & Mask16(Eq16(x1, '\r')));
    unsigned limit = stop ? static_cast<unsigned>(_tzcnt_u32(stop)) : 16;
    if (limit == 0) return 0;
    const unsigned escaped = ~(printable | blank) & ((1u << limit) - 1);

    // Output length after each lane: prefix sums of 1 or 3.
    __m128i len = _mm_add_epi8(_mm_set1_epi8(1), _mm_and_si128(LanesOf(escaped), _mm_set1_epi8(2)));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 1));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 2));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 4));
    len = _mm_add_epi8(len, _mm_slli_si128(len, 8));
    const unsigned col = *column;
    // The first lane that would pass column 75 gets a soft break before it.
    const unsigned over = Mask16(_mm_cmpgt_epi8(len, _mm_set1_epi8(static_cast<char>(75 - col)))) & ((1u << limit) - 1);
    unsigned brk = over ? static_cast<unsigned>(_tzcnt_u32(over)) : 16;
    // The last byte before a line break may reach column 76: the plain path decides that one.
    if (brk < limit && brk + 1 == limit) {
        limit = brk;
        brk = 16;
        if (limit == 0) return 0;
    }
    std::uint8_t sums[16];
    Store16(sums, len);
    const unsigned total = sums[limit - 1];
    const unsigned before = brk < limit && brk > 0 ? sums[brk - 1] : 0;

    if (out) {
        if (brk < limit) {
            std::uint8_t text[128];
            Escape16(x, escaped, '=', text);
            std::memcpy(out, text, 48);
            out[before] = '=';
            out[before + 1] = '\r';
            out[before + 2] = '\n';
            std::memcpy(out + before + 3, text + before, 48);
        } else {
            Escape16(x, escaped, '=', out);
        }
    }
    QpChunkEnd(brk < limit, total, before, column, written);
    return limit;
}

} // namespace

std::size_t UrlEncodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t* consumed) {
    return UrlEncode(in, n, out, consumed);
}

const Kernels* Avx2Kernels() {
    static constexpr Kernels kTable = {
        Base64EncodeFlat, Base64EncodeLines, Base64Decode, HexEncode, HexDecode, UrlCountEscapes,
        UrlEncode, UrlDecode, QpDecode, QpEncodeBlock, QpEncodeChunk,
    };
    return &kTable;
}

#else  // not x86-64: plain paths only

const Kernels* Avx2Kernels() { return nullptr; }

#endif

} // namespace platform::codecs::detail
