// Whole-file reading and writing of raw bytes. Failures are values that carry
// the system's reason ("Permission denied", "No space left on device" ...);
// nothing here shows any UI.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "platform/data/ByteSink.h"
#include "platform/data/FolderItem.h"
#include "platform/data/MemoryBlock.h"
#include "platform/data/Os.h"

namespace platform {

struct FileError {
    enum class Step {
        Open,
        Read,
        Write,
        Sync,
        Commit,
        NotRegularFile,  // a FIFO, socket, device or folder: nothing was read or written
        Changed,         // the file changed while it was read
    };
    Step step = Step::Open;
    QString reason;  // the system's text for the failure; empty for NotRegularFile and Changed
};

struct ReadResult {
    MemoryBlock data;                // present on success
    std::optional<FileError> error;  // set on failure
    bool Ok() const { return !error.has_value(); }
};

namespace BinaryStream {

// All bytes of a regular file. Anything else is refused before a byte is read,
// without waiting on it; a file that changes while it is read is an error, and
// so is a file too large for memory. A file that does not tell its size (those
// under /proc and /sys) is read to its end, and refused as too large past 1 GiB
// (a quarter of the memory on a smaller machine).
ReadResult ReadAll(const FolderItem& file);

// Replaces the file with exactly `data` (an absent block writes an empty file).
// The bytes go to a temporary file in the same folder that is written, synced
// to disk and given the target's permissions and owner before it takes the
// target's place; on any failure the target stays as it was and the temporary
// file is removed. A target with more than one name (hard links), or in a
// folder that takes no new file, is written in place so that every name shows
// the new content; there a failure puts the old content back. A target that
// is not a regular file (a FIFO, socket or device) is refused as it is.
std::optional<FileError> WriteAll(const FolderItem& file, const MemoryBlock& data);
// The same for bytes that `produce` hands to its sink in pieces, in order.
std::optional<FileError> WriteAll(const FolderItem& file, const std::function<void(const ByteSink&)>& produce);

// Tests only: failures the writer meets as it would from the system.
struct WriteFaults {
    std::optional<std::uint64_t> refuseBytesFrom;  // writes reaching past this offset fail here
    os::Failure writeFailure = os::Failure::DiskFull;
    bool failSync = false;
    bool failClose = false;
    bool refuseNewFiles = false;  // the folder takes no new file
    bool failPrivateCopy = false;  // a mapping of the file gets no memory of its own
};
void SetWriteFaultsForTests(const WriteFaults& faults);
// Tests only: runs once a read has its bytes, before it checks that the file stayed as it was.
void SetReadHookForTests(std::function<void()> hook);
// Tests only: files from this size on are mapped (0: the usual size).
void SetMapFromForTests(std::uint64_t bytes);
// Tests only: files that report no size (or not the one they hold) are refused past this many bytes (0: the usual limit).
void SetReadToEndLimitForTests(std::uint64_t bytes);

} // namespace BinaryStream

} // namespace platform
