// The file type presumed from the first three bytes of binary data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/data/MemoryBlock.h"
#include "platform/data/String.h"

namespace tarnex {

struct FileSignature {
    std::uint64_t key;       // the three leading bytes as one big-endian number
    std::string_view value;  // label ":" extension (the extension may be empty)
};

// The seventeen known signatures, in the order they are compared.
std::span<const FileSignature> FileSignatureTable();

struct DetectedFileTypeInfo {
    platform::String DetectedFileType;     // label, "unknown" or "Text" when nothing matched
    platform::String DetectedFileTypeExt;  // extension without the dot, "bin" or "txt" when nothing matched
};

// Starts from "unknown"/"bin" for binary data and "Text"/"txt" otherwise; data
// of more than four bytes is then compared with every signature in table order,
// writing one debug-log line per comparison, until one matches.
DetectedFileTypeInfo DetectBinaryFileType(const platform::MemoryBlock& rawData);

} // namespace tarnex
