// Strict UTF-8 validation (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF). The AVX2 path follows the lookup-table method of Keiser and
// Lemire, "Validating UTF-8 In Less Than One Instruction Per Byte" (2021):
// three 16-entry tables classify each pair of adjacent bytes, and a separate
// check makes sure the 3rd and 4th bytes of long sequences are continuations.
#include "platform/data/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/data/Cpu.h"
#include "platform/data/Utf8.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// A table-driven automaton with no branch that depends on the data, so mixed
// text costs no mispredictions.
enum State : std::uint8_t { kAccept, kReject, kNeed1, kNeed2, kNeed3, kAfterE0, kAfterED, kAfterF0, kAfterF4, kStates };
enum Class : std::uint8_t {
    kAscii, kCont80, kCont90, kContA0, kBad, kLead2, kLeadE0, kLead3, kLeadED, kLeadF0, kLead4, kLeadF4, kClasses
};
constexpr std::size_t kTableSize = std::size_t{kStates} * std::size_t{kClasses};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (int b = 0; b < 256; ++b) {
        c[b] = b < 0x80    ? kAscii
               : b < 0x90  ? kCont80
               : b < 0xA0  ? kCont90
               : b < 0xC0  ? kContA0
               : b < 0xC2  ? kBad
               : b < 0xE0  ? kLead2
               : b == 0xE0 ? kLeadE0
               : b == 0xED ? kLeadED
               : b < 0xF0  ? kLead3
               : b == 0xF0 ? kLeadF0
               : b < 0xF4  ? kLead4
               : b == 0xF4 ? kLeadF4
                           : kBad;
    }
    return c;
}

constexpr std::array<std::uint8_t, kTableSize> MakeTransitions() {
    std::array<std::uint8_t, kTableSize> t{};
    for (auto& v : t) v = kReject;
    auto set = [&t](int state, int cls, int next) { t[static_cast<std::size_t>(state) * kClasses + static_cast<std::size_t>(cls)] = static_cast<std::uint8_t>(next); };
    set(kAccept, kAscii, kAccept);
    set(kAccept, kLead2, kNeed1);
    set(kAccept, kLeadE0, kAfterE0);
    set(kAccept, kLead3, kNeed2);
    set(kAccept, kLeadED, kAfterED);
    set(kAccept, kLeadF0, kAfterF0);
    set(kAccept, kLead4, kNeed3);
    set(kAccept, kLeadF4, kAfterF4);
    for (int cont : {kCont80, kCont90, kContA0}) {
        set(kNeed1, cont, kAccept);
        set(kNeed2, cont, kNeed1);
        set(kNeed3, cont, kNeed2);
    }
    set(kAfterE0, kContA0, kNeed1);  // no overlong 3-byte forms
    set(kAfterED, kCont80, kNeed1);  // no surrogates (ED A0-BF)
    set(kAfterED, kCont90, kNeed1);
    set(kAfterF0, kCont90, kNeed2);  // no overlong 4-byte forms
    set(kAfterF0, kContA0, kNeed2);
    set(kAfterF4, kCont80, kNeed2);  // nothing above U+10FFFF
    return t;
}

constexpr auto kClassOf = MakeClasses();
constexpr auto kNext = MakeTransitions();

// The automaton folded into one word per byte: state s sits at bit 6 * s, and
// the word's field there holds the next state's position. The next position
// depends on the current one only through a shift, so a byte costs one shift
// in the chain that runs from byte to byte.
static_assert(kStates * 6 <= 64);
constexpr auto kRows = [] {
    std::array<std::uint64_t, 256> rows{};
    for (int b = 0; b < 256; ++b)
        for (int s = 0; s < kStates; ++s)
            rows[static_cast<std::size_t>(b)] |= std::uint64_t{6} * kNext[static_cast<std::size_t>(s) * kClasses + kClassOf[static_cast<std::size_t>(b)]]
                                                  << (6 * s);
    return rows;
}();
constexpr std::uint64_t kAcceptAt = 6 * kAccept, kRejectAt = 6 * kReject;

} // namespace

bool IsValidUtf8Plain(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    std::uint64_t at = kAcceptAt;
    while (i < n) {
        if ((at & 63) == kAcceptAt) {
            i = SkipAscii(p, i, n);
            if (i >= n) break;
        }
        // A run of bytes through the automaton, then a look for the way out.
        const std::size_t stop = std::min(n, i + 64);
        for (; i < stop; ++i) at = kRows[p[i]] >> (at & 63);
        if ((at & 63) == kRejectAt) return false;
    }
    return (at & 63) == kAcceptAt;
}

#if defined(__x86_64__)
namespace {

constexpr std::uint8_t kTooShort = 1 << 0;
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;
constexpr std::uint8_t kTwoConts = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

#define TARNEX_AVX2 __attribute__((target("avx2")))

TARNEX_AVX2 inline __m256i Table(std::uint8_t t0, std::uint8_t t1, std::uint8_t t2, std::uint8_t t3, std::uint8_t t4,
                                 std::uint8_t t5, std::uint8_t t6, std::uint8_t t7, std::uint8_t t8, std::uint8_t t9,
                                 std::uint8_t t10, std::uint8_t t11, std::uint8_t t12, std::uint8_t t13,
                                 std::uint8_t t14, std::uint8_t t15) {
    return _mm256_setr_epi8(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t0, t1, t2, t3, t4,
                            t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15);
}

struct Avx2Validator {
    __m256i error = _mm256_setzero_si256();
    __m256i prevInput = _mm256_setzero_si256();
    __m256i prevIncomplete = _mm256_setzero_si256();
    __m256i byte1High, byte1Low, byte2High, maxTail, nibble;

    TARNEX_AVX2 Avx2Validator() {
        byte1High = Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
                          kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                          kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
        constexpr std::uint8_t big = kCarry | kTooLarge | kTooLarge1000;
        byte1Low = Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                         kCarry | kTooLarge, big, big, big, big, big, big, big, big, big | kSurrogate, big, big);
        constexpr std::uint8_t c = kTooLong | kOverlong2 | kTwoConts;
        byte2High = Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                          c | kOverlong3 | kTooLarge1000 | kOverlong4, c | kOverlong3 | kTooLarge, c | kSurrogate | kTooLarge,
                          c | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort);
        // A block ending in an unfinished sequence leaves a byte above these.
        alignas(32) std::uint8_t m[32];
        std::memset(m, 0xFF, 32);
        m[29] = 0xF0 - 1;
        m[30] = 0xE0 - 1;
        m[31] = 0xC0 - 1;
        maxTail = _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
        nibble = _mm256_set1_epi8(0x0F);
    }

    // The 32 bytes ending `n` bytes before the end of `input`, continued from `prev`.
    template <int N>
    TARNEX_AVX2 static __m256i Prev(__m256i input, __m256i prev) {
        return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
    }

    TARNEX_AVX2 void Block(__m256i input) {
        if (_mm256_movemask_epi8(input) == 0) {
            error = _mm256_or_si256(error, prevIncomplete);
            return;
        }
        const __m256i prev1 = Prev<1>(input, prevInput);
        const __m256i b1h = _mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
        const __m256i b1l = _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, nibble));
        const __m256i b2h = _mm256_shuffle_epi8(byte2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
        const __m256i special = _mm256_and_si256(_mm256_and_si256(b1h, b1l), b2h);
        const __m256i prev2 = Prev<2>(input, prevInput);
        const __m256i prev3 = Prev<3>(input, prevInput);
        const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(must23, special));
        prevIncomplete = _mm256_subs_epu8(input, maxTail);
        prevInput = input;
    }

    TARNEX_AVX2 bool Ok() const { return _mm256_testz_si256(error, error); }
};

TARNEX_AVX2 bool IsValidUtf8Avx2(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    Avx2Validator v;
    std::size_t i = 0;
    // Four blocks per round, the error checked once per round so that invalid
    // data stops early without costing valid data a branch per block.
    for (; i + 128 <= n; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (_mm256_movemask_epi8(any) == 0) {
            v.error = _mm256_or_si256(v.error, v.prevIncomplete);
            v.prevIncomplete = _mm256_setzero_si256();
            v.prevInput = d;
        } else {
            v.Block(a);
            v.Block(b);
            v.Block(c);
            v.Block(d);
        }
        if (!v.Ok()) return false;
    }
    for (; i + 32 <= n; i += 32) v.Block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    // The rest, padded with zeros; a final zero block also catches a sequence
    // left unfinished at the very end.
    alignas(32) std::uint8_t tail[32] = {};
    std::memcpy(tail, p + i, n - i);
    v.Block(_mm256_load_si256(reinterpret_cast<const __m256i*>(tail)));
    if (n - i != 0) v.Block(_mm256_setzero_si256());
    return v.Ok();
}

} // namespace
#endif

bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
#if defined(__x86_64__)
    if (cpu::UseAvx2() && bytes.size() >= 64) return IsValidUtf8Avx2(bytes);
#endif
    return IsValidUtf8Plain(bytes);
}

} // namespace platform
