// Whole-file reading and writing of raw bytes. Failures are values that carry
// the system's reason ("Permission denied", "No space left on device" ...);
// nothing here shows any UI.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "platform/data/ByteSink.h"
#include "platform/data/FolderItem.h"
#include "platform/data/MemoryBlock.h"

namespace platform {

struct FileError {
    enum class Step { Open, Read, Write, Commit };
    Step step = Step::Open;
    QString reason;  // the system's text for the failure
};

struct ReadResult {
    MemoryBlock data;                // present on success
    std::optional<FileError> error;  // set on failure
    bool Ok() const { return !error.has_value(); }
};

namespace BinaryStream {

// All bytes of the file, read in one go. A file too large for memory is an
// error, not a crash.
ReadResult ReadAll(const FolderItem& file);

// Replaces the file with exactly `data`: the bytes go to a temporary file in
// the same folder, which takes the file's place only once every byte is written,
// so a failed write leaves an existing file as it was. An absent block writes
// an empty file.
std::optional<FileError> WriteAll(const FolderItem& file, const MemoryBlock& data);
// The same for bytes that `produce` hands to its sink in pieces, in order.
std::optional<FileError> WriteAll(const FolderItem& file, const std::function<void(const ByteSink&)>& produce);

} // namespace BinaryStream

} // namespace platform
