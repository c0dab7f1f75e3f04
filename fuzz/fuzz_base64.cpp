#include "CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::codecs;
    fuzzing::CheckCodec(data, size, [](std::span<const std::uint8_t> d) { return EncodeBase64(d, 76); }, DecodeBase64);
    fuzzing::CheckCodec(data, size, [](std::span<const std::uint8_t> d) { return EncodeBase64(d); }, DecodeBase64);
    fuzzing::CheckCodec(data, size, [](std::span<const std::uint8_t> d) { return EncodeBase64(d, 10); }, DecodeBase64);
    return 0;
}
