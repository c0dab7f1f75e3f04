// Shared body of the codec fuzz targets: decoding arbitrary text never crashes and
// gives the same result on both paths; encoding any bytes decodes back to them.
#pragma once

#include "platform/codecs/Codecs.h"
#include "platform/data/Cpu.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace fuzzing {

template <typename Encode, typename Decode>
void CheckCodec(const std::uint8_t* data, std::size_t size, Encode encode, Decode decode) {
    const std::span<const std::uint8_t> input(data, size);
    using platform::cpu::ForcePlainPath;

    ForcePlainPath(false);
    const platform::codecs::DecodeResult fast = decode(input);
    ForcePlainPath(true);
    const platform::codecs::DecodeResult plain = decode(input);
    if (fast.Ok() != plain.Ok()) std::abort();
    if (fast.Ok() ? !fast.Bytes().ContentEquals(plain.Bytes()) : !(fast.Error() == plain.Error())) std::abort();
    if (!fast.Ok() && fast.Error().position >= size) std::abort();

    for (const bool forcePlain : {false, true}) {
        ForcePlainPath(forcePlain);
        const platform::MemoryBlock text = encode(input);
        const platform::codecs::DecodeResult back = decode(text.Span());
        if (!back.Ok() || back.Bytes().Size() != size) std::abort();
        if (!back.Bytes().ContentEquals(platform::MemoryBlock::FromBytes(data, size))) std::abort();
    }
    ForcePlainPath(false);
}

} // namespace fuzzing
