// Text/binary and file-type detection on any bytes, against the rules read
// straight from the bytes: binary when one of the first 5,001 bytes is 0 to 7
// and no byte-order mark leads; the file type from the first three bytes of
// data longer than four bytes, by the first matching signature. The encoding
// cascade keeps the bytes, names UTF-8 exactly for valid UTF-8, and attaches
// an encoding the bytes are valid in.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "CodecFuzz.h"
#include "platform/data/DebugLog.h"
#include "platform/data/TextEncoding.h"
#include "workbench/FileTypeDetection.h"
#include "workbench/TextDetection.h"

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::string_view_literals;
    platform::DebugLogCapture quiet; // one line per signature compared: kept off the fuzzer's output
    const platform::MemoryBlock block = platform::MemoryBlock::FromBytes(data, size);
    const std::string_view bytes = block.View();

    const bool mark = size > 4 && (StartsWith(bytes, "\xEF\xBB\xBF"sv) || StartsWith(bytes, "\xFE\xFF"sv)
                                   || StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\x00\x00\xFE\xFF"sv));
    const std::string_view head = bytes.substr(0, 5001);
    const bool binary = !mark && std::any_of(head.begin(), head.end(), [](char c) { return static_cast<std::uint8_t>(c) <= 7; });
    fuzzing::Require(tarnex::IsBinaryData(block) == binary);

    std::string_view type = binary ? "unknown:bin" : "Text:txt";
    if (size > 4) {
        const std::uint64_t key = std::uint64_t(data[0]) << 16 | std::uint64_t(data[1]) << 8 | data[2];
        for (const tarnex::FileSignature& s : tarnex::FileSignatureTable())
            if (s.key == key) {
                type = s.value;
                break;
            }
    }
    const tarnex::DetectedFileTypeInfo found = tarnex::DetectBinaryFileType(block);
    const std::size_t colon = type.find(':');
    fuzzing::Require(found.DetectedFileType == type.substr(0, colon));
    fuzzing::Require(found.DetectedFileTypeExt == type.substr(colon + 1));

    const tarnex::EncodingDetection e = tarnex::DetectEncoding(platform::String(block));
    fuzzing::Require(e.text.View() == bytes);
    fuzzing::Require((e.name == "UTF8") == platform::IsValidUtf8(block.Span()));
    fuzzing::Require(e.encoding.IsValidData(block.Span()));
    return 0;
}
