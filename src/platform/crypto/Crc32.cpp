#include "platform/crypto/Crc32.h"

#include <isa-l/crc.h>

namespace platform::crypto {

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
    // ISA-L picks its folding kernel (PCLMULQDQ / VPCLMULQDQ) at run time itself.
    static const unsigned char kNothing = 0;
    return crc32_gzip_refl(crc, data.empty() ? &kNothing : data.data(), data.size());
}

} // namespace platform::crypto
