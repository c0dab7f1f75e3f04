// Runs a test body once on each CPU tier (plain, AVX2, AVX-512); a tier the CPU
// lacks is skipped with the reason, so a run shows what it did not test.
#pragma once

#include <gtest/gtest.h>

#include "platform/data/Cpu.h"

#include <iterator>

namespace tiers {

using platform::cpu::Tier;

inline constexpr Tier kVectorTiers[] = {Tier::Avx2, Tier::Avx512};

inline std::string Name(const ::testing::TestParamInfo<Tier>& info) { return platform::cpu::TierName(info.param); }

// Runs `body` with every kernel on `tier`, then goes back to the tier before.
template <typename Body>
auto On(Tier tier, Body&& body) {
    struct Restore {
        Tier before = platform::cpu::ActiveTier();
        ~Restore() { platform::cpu::SetTier(before); }
    } restore;
    if (!platform::cpu::SetTier(tier)) ADD_FAILURE() << "cannot switch to " << platform::cpu::TierName(tier);
    return body();
}

} // namespace tiers

class AllTiers : public ::testing::TestWithParam<platform::cpu::Tier> {
protected:
    void SetUp() override {
        before_ = platform::cpu::ActiveTier();
        if (const char* missing = platform::cpu::MissingFeature(GetParam())) GTEST_SKIP() << "CPU lacks " << missing;
        platform::cpu::SetTier(GetParam());
    }
    void TearDown() override { platform::cpu::SetTier(before_); }

private:
    platform::cpu::Tier before_ = platform::cpu::Tier::Plain;
};

// Every tier.
#define TARNEX_ALL_TIERS(Suite) \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(platform::cpu::kTiers), tiers::Name)
// The vector tiers, for tests that set one against the plain path.
#define TARNEX_VECTOR_TIERS(Suite) \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(tiers::kVectorTiers), tiers::Name)
