// Runs a test body once on the vectorised path and once with the plain path forced.
#pragma once

#include <gtest/gtest.h>

#include "platform/data/Cpu.h"

class BothPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { platform::cpu::ForcePlainPath(GetParam()); }
    void TearDown() override { platform::cpu::ForcePlainPath(false); }
};

#define TARNEX_BOTH_PATHS(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Bool(),                                              \
                             [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Plain" : "Fast"; })
