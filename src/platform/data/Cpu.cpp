/*
 * Chooses one instruction-set tier for every vectorised kernel and keeps it in a process-wide
 * atomic. StartTier fixes the tier while the program's statics are built. It takes the best tier
 * the CPU has, or the tier TARNEX_CPU names when the CPU has it, and prints the reason to stderr
 * otherwise. Feature probes run once and are cached in MissingFeature, so Supports, BestTier and
 * SetTier all agree.
 */
#include "platform/data/Cpu.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::cpu {

namespace {

// GCC's feature test also checks that the OS saves the vector registers.
#if defined(__x86_64__) || defined(__i386__)
#define TARNEX_HAS(feature) __builtin_cpu_supports(feature)
#else
// Off x86 every feature reads as missing, so only Plain is supported.
#define TARNEX_HAS(feature) false
#endif

// Names the first missing feature in this order, or null when all are present; the AVX2 tier also
// needs BMI, BMI2 and POPCNT.
const char* MissingAvx2() {
    if (!TARNEX_HAS("avx2")) return "AVX2";
    if (!TARNEX_HAS("bmi") || !TARNEX_HAS("bmi2")) return "BMI2";
    if (!TARNEX_HAS("popcnt")) return "POPCNT";
    return nullptr;
}

const char* MissingAvx512() {
    if (const char* m = MissingAvx2()) return m;
    if (!TARNEX_HAS("avx512f") || !TARNEX_HAS("avx512bw") || !TARNEX_HAS("avx512vl")) return "AVX-512 BW";
    if (!TARNEX_HAS("avx512vbmi")) return "AVX-512 VBMI";
    if (!TARNEX_HAS("avx512vbmi2")) return "AVX-512 VBMI2";
    return nullptr;
}

Tier StartTier() {
    const Tier best = BestTier();
    const char* env = std::getenv("TARNEX_CPU");
    if (!env || !*env) return best;
    const std::optional<Tier> asked = ParseTier(env);
    if (!asked) {
        std::fprintf(stderr, "TARNEX_CPU=%s is not plain, avx2 or avx512; using %s\n", env, TierName(best));
        return best;
    }
    // Tiers compare in declaration order, so asking for avx512 on a machine whose best is Avx2
    // falls back to Avx2.
    if (*asked > best) {
        std::fprintf(stderr, "TARNEX_CPU=%s: the CPU lacks %s; using %s\n", env, MissingFeature(*asked),
                     TierName(best));
        return best;
    }
    return *asked;
}

std::atomic<Tier>& Active() {
    // A function-local static is set up once, even when another static initialiser asks first.
    static std::atomic<Tier> active{StartTier()};
    return active;
}

// The choice is made as the program starts, not in the middle of its first encode.
[[maybe_unused]] const bool gChosenAtStart = (Active(), true);

} // namespace

const char* TierName(Tier tier) {
    switch (tier) {
    case Tier::Plain: return "plain";
    case Tier::Avx2: return "avx2";
    case Tier::Avx512: return "avx512";
    }
    return "";
}

std::optional<Tier> ParseTier(std::string_view name) {
    for (const Tier t : kTiers)
        if (name == TierName(t)) return t;
    return std::nullopt;
}

// Probed on the first call only; later calls return the cached names.
const char* MissingFeature(Tier tier) {
    static const char* const avx2 = MissingAvx2();
    static const char* const avx512 = MissingAvx512();
    switch (tier) {
    case Tier::Plain: return nullptr;
    case Tier::Avx2: return avx2;
    case Tier::Avx512: return avx512;
    }
    return nullptr;
}

Tier BestTier() {
    return Supports(Tier::Avx512) ? Tier::Avx512 : Supports(Tier::Avx2) ? Tier::Avx2 : Tier::Plain;
}

Tier ActiveTier() { return Active().load(std::memory_order_relaxed); }

bool SetTier(Tier tier) {
    if (!Supports(tier)) return false;
    Active().store(tier, std::memory_order_relaxed);
    return true;
}

} // namespace platform::cpu
