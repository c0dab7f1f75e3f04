/*
 * Picks the kernel table for the CPU tier in use; the plain tier gets nullptr, so callers fall
 * back to their scalar loops.
 */
#include "platform/codecs/Simd.h"

#include "platform/data/Cpu.h"

namespace platform::codecs::detail {

const Kernels* ActiveKernels() {
    switch (cpu::ActiveTier()) {
    case cpu::Tier::Avx512: return Avx512Kernels();
    case cpu::Tier::Avx2: return Avx2Kernels();
    case cpu::Tier::Plain: break;
    }
    return nullptr;
}

} // namespace platform::codecs::detail
