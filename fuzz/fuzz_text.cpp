// Text encodings: the vectorised UTF-8 check must agree with the plain one, and
// any text that is valid in an encoding must decode and encode back to the
// same bytes (what keeps untouched text intact through the text view).
#include <cstdlib>
#include <span>

#include "platform/data/Cpu.h"
#include "platform/data/String.h"
#include "workbench/TextDetection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    const std::span<const std::uint8_t> bytes(data, size);
    if (IsValidUtf8(bytes) != IsValidUtf8Plain(bytes)) std::abort();

    const String text(MemoryBlock::FromBytes(data, size));
    for (const TextEncoding& e : {Encodings::UTF8(), Encodings::UTF16(), Encodings::UTF16BE(), Encodings::UTF16LE(),
                                  Encodings::UTF32(), Encodings::UTF32BE(), Encodings::UTF32LE(), Encodings::ANSI(),
                                  Encodings::ASCII()}) {
        const String read = text.DefineEncoding(e);
        const QString characters = read.ToQString();  // must not crash on any bytes
        const MemoryBlock back = EncodeText(characters, read.Encoding());
        if (e.IsValidData(bytes) && !back.ContentEquals(text.Bytes())) std::abort();
    }
    const tarnex::EncodingDetection d = tarnex::DetectEncoding(text);
    if (!String::FromQString(d.text.ToQString()).ConvertEncoding(d.encoding).Bytes().ContentEquals(text.Bytes()))
        std::abort();
    return 0;
}
