// Fast paths are picked once from the CPU's features; tests and benchmarks can
// force the plain path so both are exercised on any machine.
#pragma once

namespace platform::cpu {

bool HasAvx2();
bool HasAvx512Bw();   // AVX-512 F + BW + VL

// When true, every vectorised routine takes its plain path.
void ForcePlainPath(bool force);
bool PlainPathForced();

inline bool UseAvx2() { return !PlainPathForced() && HasAvx2(); }

} // namespace platform::cpu
