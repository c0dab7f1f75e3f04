/*
 * Runs the shared codec check on each input at three Base64 line widths: the MIME width, no
 * wrapping, and lines of ten characters.
 */
#include "CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::codecs;
    // The ten-character width makes even short outputs span several lines, so the line rules of
    // the form check get exercised.
    for (const std::size_t width : {kBase64MimeLineWidth, kBase64NoWrap, std::size_t{10}}) {
        fuzzing::CheckCodec(
            data, size, [width](std::span<const std::uint8_t> d) { return EncodeBase64(d, width); }, DecodeBase64,
            [width](fuzzing::Text text) { fuzzing::CheckBase64Form(text, width); });
    }
    return 0;
}
