// Vector code is chosen once, as one tier for every kernel, from the CPU's
// features. TARNEX_CPU=plain|avx2|avx512, read at start-up, asks for a tier
// (a tier the CPU lacks falls back to the best one below it); tests and
// benchmarks switch tiers with SetTier so every path runs on one machine.
#pragma once

#include <optional>
#include <string_view>

namespace platform::cpu {

enum class Tier { Plain, Avx2, Avx512 };
inline constexpr Tier kTiers[] = {Tier::Plain, Tier::Avx2, Tier::Avx512};

const char* TierName(Tier tier);  // "plain", "avx2", "avx512"
std::optional<Tier> ParseTier(std::string_view name);

// What the CPU lacks for `tier` (e.g. "AVX-512 VBMI2"), or nullptr when it has everything.
const char* MissingFeature(Tier tier);
inline bool Supports(Tier tier) { return MissingFeature(tier) == nullptr; }
Tier BestTier();

// The tier every vectorised routine takes.
Tier ActiveTier();
// Switches all kernels to `tier`; false, changing nothing, when the CPU lacks it.
bool SetTier(Tier tier);

inline bool UseAvx2() { return ActiveTier() >= Tier::Avx2; }
inline bool UseAvx512() { return ActiveTier() >= Tier::Avx512; }

} // namespace platform::cpu
