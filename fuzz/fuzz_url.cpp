/*
 * Runs the shared codec check for URL-component encoding, with the unreserved-and-percent form
 * check on encoded text.
 */
#include "CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::codecs;
    fuzzing::CheckCodec(data, size, [](std::span<const std::uint8_t> d) { return EncodeURLComponent(d); },
                        DecodeURLComponent, fuzzing::CheckUrlForm);
    return 0;
}
