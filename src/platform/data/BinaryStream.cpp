#include "platform/data/BinaryStream.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <new>
#include <string>
#include <utility>

#include <QFileInfo>
#include <QRandomGenerator>

namespace platform::BinaryStream {

namespace {

using os::Failure;
using os::FileFacts;
using os::Handle;
using Step = FileError::Step;

constexpr std::size_t kChunk = std::size_t(1) << 30;

WriteFaults gFaults;
std::function<void()> gReadHook;

// From this size on, a file is mapped rather than copied: mapping costs no
// zeroing and no copy, while smaller files are cheap to copy and are then safe
// from later changes by other programs.
constexpr std::uint64_t kMapFrom = std::uint64_t(16) << 20;
std::uint64_t gMapFrom = kMapFrom;

constexpr std::uint64_t kReadToEndLimit = std::uint64_t(1) << 30;
std::uint64_t gReadToEndLimit = 0;  // 0: the usual limit

class OpenFile {
public:
    OpenFile() = default;
    ~OpenFile() { Close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    Handle& Out() { return h_; }
    Handle Get() const { return h_; }
    Handle Release() { return std::exchange(h_, os::kNoHandle); }
    int Close() {
        if (h_ == os::kNoHandle)
            return 0;
        const int e = os::Close(h_);
        h_ = os::kNoHandle;
        return e;
    }

private:
    Handle h_ = os::kNoHandle;
};

// A file's bytes as a read-only mapping. The file stays open to tell a change.
class MappedFile final : public BlockSource {
public:
    // Made before the file is mapped, so that running out of memory leaves nothing to undo.
    MappedFile(const QString& path, const FileFacts& facts) : path_(path.toStdString()), facts_(facts) {
        std::lock_guard lock(Mutex());
        Live().push_back(this);
    }
    ~MappedFile() override {
        {
            std::lock_guard lock(Mutex());
            std::erase(Live(), this);
        }
        os::UnguardMapping(guard_);
        if (bytes_)
            os::Unmap(bytes_, size_);
        if (h_ != os::kNoHandle)
            os::Close(h_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    // Maps the whole file; on success the mapping keeps the file open, taken from
    // `file`. Where the system cannot map it (some network and FUSE file systems
    // cannot) or no guard against the file being cut short is free (a cut would
    // then end the program), nothing is mapped and Bytes() stays null.
    void Map(OpenFile& file) {
        const void* bytes = nullptr;
        if (os::MapReadOnly(file.Get(), facts_.size, bytes) != 0)
            return;
        const int guard = os::GuardMapping(bytes, facts_.size);
        if (guard < 0) {
            os::Unmap(bytes, facts_.size);
            return;
        }
        std::lock_guard lock(Mutex());
        bytes_ = bytes;
        size_ = facts_.size;
        guard_ = guard;
        h_ = file.Release();
    }
    // The file's bytes; null when it was not mapped.
    const std::uint8_t* Bytes() const { return static_cast<const std::uint8_t*>(bytes_); }
    bool Changed() const override {
        std::lock_guard lock(Mutex());
        if (os::MappingCut(guard_))
            return true;
        return WatchedChange();
    }
    std::string Name() const override { return path_; }
    bool InMemory() const override {
        std::lock_guard lock(Mutex());
        return h_ == os::kNoHandle;  // let go of the file for private copies
    }
    // Before this program writes the file itself, every mapping of it takes private
    // copies and lets go of the file: what is written from then on is this
    // program's own, so the file is no longer watched.
    static int DetachFrom(const FileFacts& file) {
        std::lock_guard lock(Mutex());
        for (MappedFile* m : Live()) {
            if (!m->Holds(file))
                continue;
            const bool changed = m->WatchedChange();
            if (gFaults.failPrivateCopy)
                return os::ErrorCode(Failure::OutOfMemory);
            if (const int e = os::MakeMappingPrivate(m->h_, m->bytes_, m->size_))
                return e;
            m->watching_ = false;
            m->changedWhenLeft_ = changed;
            os::Close(std::exchange(m->h_, os::kNoHandle));
        }
        return 0;
    }
    // Around this program putting another file in the place of `file`, whose
    // mappings keep the old one: the rename changes the old file's link count
    // and change time, and leaves it without a name, so that only programs that
    // still have it open could change it.
    static void Watch(const FileFacts& file, bool on) {
        std::lock_guard lock(Mutex());
        for (MappedFile* m : Live()) {
            if (!m->Holds(file) || m->watching_ == on)
                continue;
            if (!on)
                m->changedWhenLeft_ = m->ChangedOnDisk();
            m->watching_ = on;
        }
    }

private:
    // Never destroyed: a block that outlives main (one kept by a static undo
    // stack, say) still takes its mapping off the list when it goes.
    static std::mutex& Mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::vector<MappedFile*>& Live() {
        static auto* live = new std::vector<MappedFile*>;
        return *live;
    }
    // Mapped from `file`, and still holding it open.
    bool Holds(const FileFacts& file) const {
        return h_ != os::kNoHandle && facts_.device == file.device && facts_.inode == file.inode;
    }
    bool ChangedOnDisk() const {
        FileFacts now;
        return os::StatHandle(h_, now) != 0 || !now.SameContentMarks(facts_);
    }
    // The file changed on disk, or had when the watching stopped.
    bool WatchedChange() const { return watching_ ? ChangedOnDisk() : changedWhenLeft_; }
    std::string path_;
    FileFacts facts_;
    Handle h_ = os::kNoHandle;
    const void* bytes_ = nullptr;
    std::uint64_t size_ = 0;
    int guard_ = -1;
    bool watching_ = true;
    bool changedWhenLeft_ = false;  // what Changed() said when the watching stopped
};

FileError Fail(Step step, int code) { return FileError{step, os::ErrorText(code)}; }

// More than the machine's memory and swap together can never be held; asking
// for it would only feed the out-of-memory killer on systems that overcommit.
bool FitsInMemory(std::uint64_t size) {
    const auto total = os::MemoryAndSwapBytes();
    return !total || size <= *total;
}

// --- Reading ---------------------------------------------------------------

ReadResult Failed(Step step, int code) { return {{}, Fail(step, code)}; }
ReadResult Failed(Step step) { return {{}, FileError{step, {}}}; }

// Files such as those under /proc report no size, and those under /sys a page
// whatever they hold: they are read to their end. Some never end (/proc/self/pagemap
// goes on for hundreds of GiB): past the limit the file is refused as too large
// before it takes all memory.
std::uint64_t ReadToEndLimit() {
    if (gReadToEndLimit)
        return gReadToEndLimit;
    const std::uint64_t physical = os::PhysicalMemoryBytes().value_or(kReadToEndLimit);
    return std::min(kReadToEndLimit, physical / 4);
}

ReadResult ReadToEnd(Handle h) {
    const std::uint64_t limit = ReadToEndLimit();
    std::string bytes;
    char chunk[64 * 1024];
    while (true) {
        std::size_t got = 0;
        if (const int e = os::ReadAt(h, bytes.size(), chunk, sizeof chunk, got))
            return Failed(Step::Read, e);
        if (got == 0)
            break;
        if (bytes.size() + got > limit)
            return Failed(Step::Read, os::ErrorCode(Failure::FileTooLarge));
        bytes.append(chunk, got);
    }
    return {MemoryBlock::FromString(bytes), std::nullopt};
}

// Reads the file from its start into `out`, at most `size` bytes; `done` tells
// how many there were (fewer when the file ends sooner).
int ReadUpTo(Handle h, std::uint8_t* out, std::uint64_t size, std::uint64_t& done) {
    done = 0;
    while (done < size) {
        std::size_t got = 0;
        if (const int e = os::ReadAt(h, done, out + done, std::min<std::uint64_t>(size - done, kChunk), got))
            return e;
        if (got == 0)
            break;
        done += got;
    }
    return 0;
}

ReadResult ReadOpen(const QString& path, OpenFile& f) {
    const Handle h = f.Get();  // open as long as the result may hold a mapping of it
    FileFacts before;
    if (const int e = os::StatHandle(h, before))
        return Failed(Step::Open, e);
    if (before.kind != FileFacts::Kind::Regular)
        return Failed(Step::NotRegularFile);
    if (!FitsInMemory(before.size))
        return Failed(Step::Read, os::ErrorCode(Failure::OutOfMemory));

    std::shared_ptr<MappedFile> mapped;
    if (before.size >= gMapFrom && !os::MappingHindersWriters(h)) {
        mapped = std::make_shared<MappedFile>(path, before);
        mapped->Map(f);  // else copied
    }
    ReadResult result;
    if (before.size == 0) {
        result = ReadToEnd(h);
    } else if (mapped && mapped->Bytes()) {
        const std::uint8_t* bytes = mapped->Bytes();
        result.data = MemoryBlock::FromSource(bytes, static_cast<std::size_t>(before.size), std::move(mapped));
    } else {
        MemoryBlock block = MemoryBlock::Uninitialized(static_cast<std::size_t>(before.size));
        std::uint8_t* out = block.MutableData();
        std::uint64_t done = 0;
        if (const int e = ReadUpTo(h, out, before.size, done))
            return Failed(Step::Read, e);
        std::uint8_t probe = 0;
        std::size_t beyond = 0;
        if (done == before.size)
            if (const int e = os::ReadAt(h, done, &probe, 1, beyond))
                return Failed(Step::Read, e);
        if (done < before.size || beyond != 0) {
            // Shrank or grew; or a file that reports a size other than it holds
            // (those under /sys report a page), which stays as it was.
            FileFacts now;
            if (os::StatHandle(h, now) != 0 || !now.SameContentMarks(before))
                return Failed(Step::Changed);
            block = MemoryBlock();
            result = ReadToEnd(h);
        } else {
            result.data = std::move(block);
        }
    }
    if (!result.Ok())
        return result;
    if (gReadHook)
        gReadHook();
    // Written during the read, or another file put in its place.
    FileFacts after;
    FileFacts now;
    if (os::StatHandle(h, after) != 0 || !after.SameContentMarks(before))
        return Failed(Step::Changed);
    if (os::Stat(path, now) == 0 && now.kind != FileFacts::Kind::Missing
        && (now.device != before.device || now.inode != before.inode))
        return Failed(Step::Changed);
    return result;
}

// --- Writing ---------------------------------------------------------------

int Write(Handle h, std::uint64_t offset, const std::uint8_t* p, std::size_t size, const WriteFaults& faults = gFaults) {
    while (size > 0) {
        std::size_t n = std::min(size, kChunk);
        if (faults.refuseBytesFrom) {
            if (offset >= *faults.refuseBytesFrom)
                return os::ErrorCode(faults.writeFailure);
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *faults.refuseBytesFrom - offset));
        }
        std::size_t put = 0;
        if (const int e = os::WriteAt(h, offset, p, n, put))
            return e;
        if (put == 0)
            return os::ErrorCode(Failure::DiskFull);
        offset += put;
        p += put;
        size -= put;
    }
    return 0;
}

using Producer = std::function<void(const ByteSink&)>;

// Writes what `produce` hands out from offset 0 on; after a failure the rest is skipped.
int WriteProduced(Handle h, const Producer& produce, std::uint64_t& written) {
    written = 0;
    int e = 0;
    try {
        produce([&](std::span<const std::uint8_t> piece) {
            if (e || piece.empty())
                return;
            e = Write(h, written, piece.data(), piece.size());
            if (!e)
                written += piece.size();
        });
    } catch (const std::bad_alloc&) {
        // Making the bytes ran out of memory: a failed write like any other, so
        // the old file is kept or put back and nothing is left over.
        return e ? e : os::ErrorCode(Failure::OutOfMemory);
    }
    return e;
}

int Sync(Handle h) { return gFaults.failSync ? os::ErrorCode(Failure::InputOutput) : os::SyncData(h); }

int Close(OpenFile& f) {
    const int e = f.Close();
    return gFaults.failClose ? os::ErrorCode(Failure::InputOutput) : e;
}

// Writes the target itself: every name of the file sees the new bytes. The old
// bytes are held first, so that a failure part-way can put them back.
std::optional<FileError> WriteInPlace(const QString& target, const FileFacts& facts, const Producer& produce) {
    // A file held by a mapping cannot be opened for writing before the mapping lets go.
    if (os::MappingLocksFile())
        if (const int e = MappedFile::DetachFrom(facts))
            return Fail(Step::Open, e);
    OpenFile f;
    if (const int e = os::OpenForUpdate(target, f.Out()))
        return Fail(Step::Open, e);
    FileFacts current;
    if (const int e = os::StatHandle(f.Get(), current))
        return Fail(Step::Open, e);
    if (const int e = MappedFile::DetachFrom(current))
        return Fail(Step::Open, e);
    MemoryBlock old;
    try {
        old = MemoryBlock::Uninitialized(static_cast<std::size_t>(current.size));
    } catch (const std::bad_alloc&) {
        return Fail(Step::Open, os::ErrorCode(Failure::OutOfMemory));
    }
    std::uint64_t held = 0;
    if (const int e = ReadUpTo(f.Get(), old.MutableData(), current.size, held))
        return Fail(Step::Read, e);
    old.Truncate(static_cast<std::size_t>(held));

    Step step = Step::Write;
    std::uint64_t written = 0;
    int e = WriteProduced(f.Get(), produce, written);
    if (!e && written < held)
        e = os::Resize(f.Get(), written);
    if (!e) {
        step = Step::Sync;
        e = Sync(f.Get());
    }
    if (!e) {
        step = Step::Commit;
        e = Close(f);
    }
    if (!e)
        return std::nullopt;

    FileError error = Fail(step, e);
    // Back to the old bytes, length and times; they go where the old bytes were,
    // so a full disk has room for them.
    int restore = 0;
    if (f.Get() == os::kNoHandle)
        restore = os::OpenForUpdate(target, f.Out());
    if (!restore) restore = Write(f.Get(), 0, old.Data(), old.Size(), WriteFaults{});
    if (!restore) restore = os::Resize(f.Get(), old.Size());
    if (!restore) restore = os::SyncData(f.Get());
    if (!restore) restore = os::KeepTimes(f.Get(), facts);
    if (restore)
        error.reason += QStringLiteral("; the old content could not be put back: ") + os::ErrorText(restore);
    return error;
}

// The target's path, its name cut where the temporary file's suffix (and the
// mark of a backup that Windows' replace makes of it) would make it longer than
// a name may be: 255 bytes, or UTF-16 units on Windows, never more than bytes.
QString TemporaryStem(const QString& target) {
    constexpr qsizetype kLongestName = 255 - 8;
    QString stem = target;
    QString name = QFileInfo(target).fileName();
    while (name.toUtf8().size() > kLongestName) {
        const qsizetype cut = name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1;
        name.chop(cut);
        stem.chop(cut);
    }
    return stem;
}

std::optional<FileError> WriteReplacing(const QString& target, const FileFacts& facts, const Producer& produce) {
    const bool exists = facts.kind != FileFacts::Kind::Missing;
    const QString stem = TemporaryStem(target);
    OpenFile f;
    QString temporary;
    int e = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = stem + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        // A copy of an existing file is private until it has the target's permissions.
        e = gFaults.refuseNewFiles ? os::ErrorCode(Failure::AccessDenied) : os::CreateNew(temporary, exists, f.Out());
        FileFacts there;
        if (e == 0 || gFaults.refuseNewFiles || os::Stat(temporary, there) != 0 || there.kind == FileFacts::Kind::Missing)
            break;  // created, or a real failure rather than a clash of names
    }
    if (e) {
        // A folder that takes no new file: a writable target is still written, in place.
        if (exists && facts.kind == FileFacts::Kind::Regular && os::IsWritable(target))
            return WriteInPlace(target, facts, produce);
        return Fail(Step::Open, e);
    }
    auto fail = [&](Step step, int code) {
        f.Close();
        os::Remove(temporary);
        return Fail(step, code);
    };
    std::uint64_t written = 0;
    if ((e = WriteProduced(f.Get(), produce, written)))
        return fail(Step::Write, e);
    if ((e = Sync(f.Get())))
        return fail(Step::Sync, e);
    if (exists && (e = os::KeepOwnerAndMode(f.Get(), facts)))
        return fail(Step::Commit, e);
    if ((e = Close(f)))
        return fail(Step::Commit, e);
    // A mapping either lets go of the file, or keeps the old one that the rename leaves behind.
    if (os::MappingLocksFile() && (e = MappedFile::DetachFrom(facts)))
        return fail(Step::Commit, e);
    MappedFile::Watch(facts, false);
    if ((e = os::Replace(temporary, target))) {
        MappedFile::Watch(facts, true);
        return fail(Step::Commit, e);
    }
    os::SyncFolder(QFileInfo(target).absolutePath());
    return std::nullopt;
}

} // namespace

ReadResult ReadAll(const FolderItem& file) {
    const QString path = file.NativePath();
    auto notRegular = [&] {
        FileFacts facts;
        return os::Stat(path, facts) == 0 && facts.kind != FileFacts::Kind::Missing && facts.kind != FileFacts::Kind::Regular;
    };
    // Refused before it is opened: opening a device can act on it (arm a
    // watchdog, rewind a tape), and opening a FIFO lets a writer that waits for
    // a reader go on. What is opened is checked again, in case it was swapped.
    if (notRegular())
        return Failed(Step::NotRegularFile);
    OpenFile f;
    if (const int e = os::OpenForReading(path, f.Out()))
        return notRegular() ? Failed(Step::NotRegularFile) : Failed(Step::Open, e);  // sockets refuse to open at all
    try {
        return ReadOpen(path, f);
    } catch (const std::bad_alloc&) {
        return Failed(Step::Read, os::ErrorCode(Failure::OutOfMemory));
    } catch (const std::length_error&) {
        return Failed(Step::Read, os::ErrorCode(Failure::OutOfMemory));
    }
}

std::optional<FileError> WriteAll(const FolderItem& file, const MemoryBlock& data) {
    return WriteAll(file, [&](const ByteSink& sink) { sink(data.IsPresent() ? data.Span() : std::span<const std::uint8_t>()); });
}

std::optional<FileError> WriteAll(const FolderItem& file, const Producer& produce) {
    // A link is followed: the file it names is the one replaced, the link stays.
    const QString target = os::ResolvedPath(file.NativePath());
    FileFacts facts;
    if (const int e = os::Stat(target, facts))
        return Fail(Step::Open, e);
    if (facts.kind == FileFacts::Kind::Folder)
        return Fail(Step::Open, os::ErrorCode(Failure::IsFolder));
    // A FIFO, socket or device is neither replaced by a file (as root that would
    // even replace /dev/null) nor written (a FIFO could wait forever for a reader).
    if (facts.kind == FileFacts::Kind::Other)
        return FileError{Step::NotRegularFile, {}};
    if (facts.kind == FileFacts::Kind::Regular) {
        // A read-only file refuses a write in place; a rename would go round that.
        if (const int e = os::MayWrite(target))
            return Fail(Step::Open, e);
        if (facts.links > 1)
            return WriteInPlace(target, facts, produce);
    }
    return WriteReplacing(target, facts, produce);
}

void SetWriteFaultsForTests(const WriteFaults& faults) { gFaults = faults; }

void SetReadHookForTests(std::function<void()> hook) { gReadHook = std::move(hook); }

void SetMapFromForTests(std::uint64_t bytes) { gMapFrom = bytes ? bytes : kMapFrom; }

void SetReadToEndLimitForTests(std::uint64_t bytes) { gReadToEndLimit = bytes; }

} // namespace platform::BinaryStream
