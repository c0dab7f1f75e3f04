#include "platform/data/BinaryStream.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QSaveFile>

#include "platform/data/Os.h"

namespace platform::BinaryStream {

namespace {

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

FileError Error(FileError::Step step, const QString& reason) { return FileError{step, reason}; }

// More than the machine's memory and swap together can never be held; asking
// for it would only feed the out-of-memory killer on systems that overcommit.
bool FitsInMemory(std::uint64_t size) {
    const auto total = os::MemoryAndSwapBytes();
    return !total || size <= *total;
}

ReadResult ReadToEnd(QFile& f) {
    try {
        std::string bytes;
        char chunk[64 * 1024];
        while (true) {
            const qint64 got = f.read(chunk, sizeof chunk);
            if (got < 0) return {{}, Error(FileError::Step::Read, f.errorString())};
            if (got == 0) break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        return {MemoryBlock::FromString(bytes), std::nullopt};
    } catch (const std::bad_alloc&) {
        return {{}, Error(FileError::Step::Read, SystemReason(ENOMEM))};
    } catch (const std::length_error&) {
        return {{}, Error(FileError::Step::Read, SystemReason(ENOMEM))};
    }
}

} // namespace

ReadResult ReadAll(const FolderItem& file) {
    QFile f(file.NativePath());
    if (!f.open(QIODevice::ReadOnly)) return {{}, Error(FileError::Step::Open, f.errorString())};
    const qint64 length = f.size();
    // Pipes and files such as those under /proc report no size: read them to their end.
    if (f.isSequential() || length == 0) return ReadToEnd(f);
    if (length < 0 || !FitsInMemory(static_cast<std::uint64_t>(length)))
        return {{}, Error(FileError::Step::Read, SystemReason(ENOMEM))};
    MemoryBlock block;
    try {
        block = MemoryBlock::Uninitialized(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return {{}, Error(FileError::Step::Read, SystemReason(ENOMEM))};
    }
    std::uint8_t* out = block.MutableData();
    qint64 done = 0;
    while (done < length) {
        const qint64 got = f.read(reinterpret_cast<char*>(out) + done, length - done);
        if (got < 0) return {{}, Error(FileError::Step::Read, f.errorString())};
        if (got == 0) break;  // the file shrank while being read
        done += got;
    }
    block.Truncate(static_cast<std::size_t>(done));
    return {block, std::nullopt};
}

std::optional<FileError> WriteAll(const FolderItem& file, const MemoryBlock& data) {
    return WriteAll(file, [&](const ByteSink& sink) { sink(data.IsPresent() ? data.Span() : std::span<const std::uint8_t>()); });
}

std::optional<FileError> WriteAll(const FolderItem& file, const std::function<void(const ByteSink&)>& produce) {
    if (file.IsFolder()) return Error(FileError::Step::Open, SystemReason(EISDIR));
    QSaveFile f(file.NativePath());
    if (!f.open(QIODevice::WriteOnly)) return Error(FileError::Step::Open, f.errorString());
    std::optional<FileError> failed;
    produce([&](std::span<const std::uint8_t> piece) {
        const char* p = reinterpret_cast<const char*>(piece.data());
        const qint64 length = static_cast<qint64>(piece.size());
        qint64 done = 0;
        while (!failed && done < length) {
            const qint64 put = f.write(p + done, length - done);
            if (put <= 0) failed = Error(FileError::Step::Write, f.errorString());
            else done += put;
        }
    });
    if (failed) {
        f.cancelWriting();
        return failed;
    }
    if (!f.commit()) return Error(FileError::Step::Commit, f.errorString());
    return std::nullopt;
}

} // namespace platform::BinaryStream
