// Receives bytes piece by piece: a file being written, a digest, a converter.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace platform {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

} // namespace platform
