#include "platform/data/Cpu.h"

#include <atomic>

namespace platform::cpu {

namespace {
std::atomic<bool> gForcePlain{false};
}

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    return has;
#else
    return false;
#endif
}

bool HasAvx512Bw() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

void ForcePlainPath(bool force) { gForcePlain.store(force, std::memory_order_relaxed); }
bool PlainPathForced() { return gForcePlain.load(std::memory_order_relaxed); }

} // namespace platform::cpu
