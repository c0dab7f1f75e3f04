/*
 * Implements the scans twice: as a byte loop, and as an AVX2 path that turns 32 bytes at a time
 * into bit masks and counts them with popcount. Each public routine takes the AVX2 path when
 * cpu::UseAvx2() says so and the byte loop otherwise, and both classify bytes the same way. A
 * 32-byte block also reads the byte after it, so the vector loops stop once fewer than 33 bytes
 * remain. They leave the rest to the plain code, which uses `next` for the range's last byte.
 */
#include "platform/textedit/LineScan.h"

#include "platform/data/Cpu.h"
#include "platform/data/Utf8.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#define TEXTEDIT_X86 1
// Compiles just the marked functions for AVX2, BMI and POPCNT, so the file builds for any x86-64
// and the choice is made at run time.
#define TEXTEDIT_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#endif

namespace platform::textedit::scan {

namespace {

inline bool IsBreak(const std::uint8_t* p, std::size_t i, std::size_t n, int next) {
    if (p[i] == '\n') return true;
    if (p[i] != '\r') return false;
    const int after = i + 1 < n ? p[i + 1] : next;
    return after != '\n';
}

// Adds 1 unless b is a continuation byte, and 1 more for a lead byte of 0xF0 or above. F0 9F 98 80
// gives 2 units; E2 82 AC gives 1.
inline unsigned Units(std::uint8_t b) { return !IsUtf8Continuation(b) + (b >= 0xF0); }

Counts CountPlain(const std::uint8_t* p, std::size_t n, int next, bool wantBreaks, bool wantUnits) {
    Counts c;
    for (std::size_t i = 0; i < n; ++i) {
        if (wantBreaks) c.breaks += IsBreak(p, i, n, next);
        if (wantUnits) {
            c.units += Units(p[i]);
            c.fours += p[i] >= 0xF0;
        }
    }
    return c;
}

#ifdef TEXTEDIT_X86
// Masks of one 32-byte block at p (p[32] must be readable).
struct Masks {
    std::uint32_t breaks, lead, four;
};

// The compares are signed. Being above 0xBF as a signed byte holds for ASCII and lead bytes alike,
// that is every byte but continuation bytes; being above 0xEF and also negative leaves just 0xF0
// to 0xFF. The break mask keeps every LF and each CR whose following byte, taken from the load at
// p + 1, is not LF.
TEXTEDIT_AVX2 inline Masks BlockMasks(const std::uint8_t* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const auto mlf = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)));
    const auto mcr = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr)));
    const auto mnext = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(w, lf)));
    const __m256i lead = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(0xBF)));
    const __m256i four = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(0xEF))),
                                          _mm256_cmpgt_epi8(_mm256_setzero_si256(), v));
    return Masks{mlf | (mcr & ~mnext), static_cast<std::uint32_t>(_mm256_movemask_epi8(lead)),
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(four))};
}

TEXTEDIT_AVX2 Counts CountAvx2(const std::uint8_t* p, std::size_t n, int next) {
    Counts c;
    std::size_t i = 0;
    // i + 33 <= n keeps p[i + 32] inside the range. For n = 4096 the blocks stop after byte 4063,
    // and the last 32 bytes go through CountPlain with next.
    for (; i + 33 <= n; i += 32) {
        const Masks m = BlockMasks(p + i);
        c.breaks += static_cast<std::uint64_t>(std::popcount(m.breaks));
        c.units += static_cast<std::uint64_t>(std::popcount(m.lead) + std::popcount(m.four));
        c.fours += static_cast<std::uint64_t>(std::popcount(m.four));
    }
    const Counts tail = CountPlain(p + i, n - i, next, true, true);
    c.breaks += tail.breaks;
    c.units += tail.units;
    c.fours += tail.fours;
    return c;
}

// Whole blocks with fewer than k breaks are skipped. In the block that holds the k-th, the lowest
// k-1 set bits are cleared and the position of the next one, plus one, is returned: m = 0b10100
// with k = 2 becomes 0b10000, giving i + 5.
TEXTEDIT_AVX2 std::size_t FindBreakEndAvx2(const std::uint8_t* p, std::size_t n, int next, std::uint64_t k) {
    std::size_t i = 0;
    for (; i + 33 <= n; i += 32) {
        std::uint32_t m = BlockMasks(p + i).breaks;
        const auto count = static_cast<std::uint64_t>(std::popcount(m));
        if (count < k) {
            k -= count;
            continue;
        }
        for (; k > 1; --k) m &= m - 1;
        return i + static_cast<std::size_t>(std::countr_zero(m)) + 1;
    }
    for (; i < n; ++i)
        if (IsBreak(p, i, n, next) && --k == 0) return i + 1;
    return SIZE_MAX;
}

// Skips whole blocks while the units seen stay at or below u, then walks bytes from the block
// where the count would pass u. The answer is the first byte that takes the count past u.
TEXTEDIT_AVX2 std::size_t FindUnitAvx2(const std::uint8_t* p, std::size_t n, std::uint64_t u) {
    std::size_t i = 0;
    std::uint64_t seen = 0;
    for (; i + 33 <= n; i += 32) {
        const Masks m = BlockMasks(p + i);
        const auto count = static_cast<std::uint64_t>(std::popcount(m.lead) + std::popcount(m.four));
        if (seen + count > u) break;
        seen += count;
    }
    for (; i < n; ++i) {
        seen += Units(p[i]);
        if (seen > u) return i;
    }
    return n;
}
#endif

} // namespace

Counts Count(const std::uint8_t* p, std::size_t n, int next) {
#ifdef TEXTEDIT_X86
    if (cpu::UseAvx2()) return CountAvx2(p, n, next);
#endif
    return CountPlain(p, n, next, true, true);
}

std::uint64_t CountBreaks(const std::uint8_t* p, std::size_t n, int next) { return Count(p, n, next).breaks; }

std::uint64_t CountUnits(const std::uint8_t* p, std::size_t n) {
#ifdef TEXTEDIT_X86
    if (cpu::UseAvx2()) return CountAvx2(p, n, -1).units;
#endif
    return CountPlain(p, n, -1, false, true).units;
}

std::uint64_t CountFours(const std::uint8_t* p, std::size_t n) {
#ifdef TEXTEDIT_X86
    if (cpu::UseAvx2()) return CountAvx2(p, n, -1).fours;
#endif
    return CountPlain(p, n, -1, false, true).fours;
}

std::size_t FindBreakEnd(const std::uint8_t* p, std::size_t n, int next, std::uint64_t k) {
    if (k == 0) return 0;
#ifdef TEXTEDIT_X86
    if (cpu::UseAvx2()) return FindBreakEndAvx2(p, n, next, k);
#endif
    for (std::size_t i = 0; i < n; ++i)
        if (IsBreak(p, i, n, next) && --k == 0) return i + 1;
    return SIZE_MAX;
}

std::size_t FindUnit(const std::uint8_t* p, std::size_t n, std::uint64_t u) {
#ifdef TEXTEDIT_X86
    if (cpu::UseAvx2()) return FindUnitAvx2(p, n, u);
#endif
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        seen += Units(p[i]);
        if (seen > u) return i;
    }
    return n;
}

} // namespace platform::textedit::scan
