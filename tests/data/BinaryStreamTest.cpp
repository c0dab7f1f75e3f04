#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "StreamHooks.h"
#include "TempFiles.h"
#include "platform/data/BinaryStream.h"
#include "platform/data/Os.h"

using namespace platform;

#ifndef _WIN32
// Memory that runs out part-way through a call: while at 0 or more, the count
// goes down with every allocation of this thread, and the one at 0 fails.
thread_local long gFailAllocationIn = -1;

void* operator new(std::size_t size) {
    if (gFailAllocationIn >= 0 && gFailAllocationIn-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

namespace fs = std::filesystem;

QString Reason(os::Failure f) { return os::ErrorText(os::ErrorCode(f)); }

std::string Random(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

std::string ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

using Files = test::TempFiles;

TEST_F(Files, FolderItemParts) {
    const FolderItem f(dir.filePath("sub/archive.tar.gz"));
    EXPECT_EQ(f.Name(), "archive.tar.gz");
    EXPECT_EQ(f.Extension(), "gz");
    EXPECT_EQ(f.Parent().NativePath(), QDir::toNativeSeparators(dir.filePath("sub")));
    EXPECT_EQ(f.Parent().Child("x.txt"), FolderItem(dir.filePath("sub/x.txt")));
    EXPECT_FALSE(f.Exists());
    EXPECT_EQ(FolderItem(dir.filePath("Makefile")).Extension(), "");
    EXPECT_TRUE(FolderItem(dir.path()).IsFolder());
    EXPECT_TRUE(FolderItem(dir.path()).Exists());
    EXPECT_TRUE(FolderItem("/").Parent().IsNull());
    EXPECT_TRUE(FolderItem().IsNull());
    EXPECT_FALSE(FolderItem().Exists());
}

TEST_F(Files, WriteThenReadGivesTheSameBytes) {
    std::mt19937 rng(7);
    for (std::size_t size : {0u, 1u, 4096u, 100000u}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        const FolderItem f = Item(QString("f%1.bin").arg(size));
        ASSERT_FALSE(BinaryStream::WriteAll(f, MemoryBlock::FromString(bytes)).has_value());
        const ReadResult r = BinaryStream::ReadAll(f);
        ASSERT_TRUE(r.Ok());
        EXPECT_TRUE(r.data.IsPresent());
        EXPECT_EQ(r.data.View(), bytes);
    }
    // A file that reports no size is read to its end.
    const ReadResult proc = BinaryStream::ReadAll(FolderItem("/proc/self/status"));
    ASSERT_TRUE(proc.Ok());
    EXPECT_TRUE(proc.data.View().starts_with("Name:"));
    // Replacing a longer file leaves nothing of it behind; an absent block writes an empty file.
    const FolderItem f = Item("replace.txt");
    Put(f, "a much longer old content");
    ASSERT_FALSE(BinaryStream::WriteAll(f, MemoryBlock::FromString("new")).has_value());
    EXPECT_EQ(Contents(f), "new");
    ASSERT_FALSE(BinaryStream::WriteAll(f, MemoryBlock()).has_value());
    EXPECT_EQ(Contents(f), "");
}

TEST_F(Files, ErrorsCarryTheSystemsReason) {
    const ReadResult missing = BinaryStream::ReadAll(Item("missing"));
    ASSERT_FALSE(missing.Ok());
    EXPECT_TRUE(missing.data.IsAbsent());
    EXPECT_EQ(missing.error->step, FileError::Step::Open);
    EXPECT_EQ(missing.error->reason, os::ErrorText(ENOENT));

    const auto noFolder = BinaryStream::WriteAll(Item("no/such/folder.txt"), MemoryBlock::FromString("x"));
    ASSERT_TRUE(noFolder.has_value());
    EXPECT_FALSE(noFolder->reason.isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const auto onFolder = BinaryStream::WriteAll(Item("folder"), MemoryBlock::FromString("x"));
    ASSERT_TRUE(onFolder.has_value());
    EXPECT_EQ(onFolder->reason, Reason(os::Failure::IsFolder));
    const ReadResult folder = BinaryStream::ReadAll(Item("folder"));
    ASSERT_FALSE(folder.Ok());
    EXPECT_EQ(folder.error->step, FileError::Step::NotRegularFile);
}

// A file that another program keeps open for writing, as a log file is, is
// read, small or large; what that program writes while the file is read is
// told as a change, and the program is not kept from writing it afterwards.
TEST_F(Files, FileHeldOpenByAWriterIsRead) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    for (const std::size_t size : {100u, 8192u}) {
        SCOPED_TRACE(size);
        const FolderItem f = Item(QString("held%1.log").arg(size));
        const std::string first(size, 'a');
        Put(f, QByteArray::fromStdString(first));
        os::Handle writer = os::kNoHandle;
        ASSERT_EQ(os::OpenForUpdate(f.NativePath(), writer), 0);
        const ReadResult r = BinaryStream::ReadAll(f);
        ASSERT_TRUE(r.Ok()) << r.error->reason.toStdString();
        EXPECT_TRUE(r.data.View() == first);

        std::uint64_t end = size;
        auto append = [&] {
            std::size_t done = 0;
            ASSERT_EQ(os::WriteAt(writer, end, "more\n", 5, done), 0);
            end += done;
        };
        hooks.ReadHook(append);
        const ReadResult during = BinaryStream::ReadAll(f);
        hooks.ReadHook(nullptr);
        ASSERT_FALSE(during.Ok());
        EXPECT_EQ(during.error->step, FileError::Step::Changed);
        // The writer can still cut its file short, and the block either keeps
        // the bytes that were read or tells that they changed.
        EXPECT_EQ(os::Resize(writer, 10), 0);
        EXPECT_TRUE(r.data.View() == first || r.data.SourceChanged());
        EXPECT_EQ(os::Close(writer), 0);
    }
}

#ifndef _WIN32
// Runs `body` where permission bits bind: in this process, or, for root, in a
// child that becomes another user. `said` is what `body` found wrong, or why
// it could not run (`ran` false).
struct Outcome {
    bool ran = false;
    std::string said;
};
Outcome WherePermissionsBind(const std::function<std::string()>& body) {
    if (geteuid() != 0) return {true, body()};
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {false, std::strerror(errno)};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        const std::string said = dropped ? body() : std::string("root cannot become another user: ") + std::strerror(errno);
        (void)!::write(pipeFds[1], said.data(), said.size());
        ::_exit(!dropped ? 77 : said.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    Outcome outcome;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) outcome.said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    outcome.ran = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 77;
    return outcome;
}

// What permission bits forbid: a folder that takes no new file (an existing
// writable file is written in place, a new one is refused), and a file that
// may not be read.
TEST_F(Files, ReadOnlyFolderAndUnreadableFile) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const FolderItem f = Item("locked/kept.txt");
    Put(f, "old");
    const FolderItem secret = Item("secret.txt");
    Put(secret, "secret");
    fs::permissions(dir.path().toStdString(), fs::perms(0755));
    fs::permissions(f.NativePath().toStdString(), fs::perms(0666));
    fs::permissions(secret.NativePath().toStdString(), fs::perms::none);
    fs::permissions(dir.filePath("locked").toStdString(), fs::perms(0555));
    const Outcome outcome = WherePermissionsBind([&] {
        std::string wrong;
        const auto inPlace = BinaryStream::WriteAll(f, MemoryBlock::FromString("new content"));
        if (inPlace) wrong += "the file was not written in place: " + inPlace->reason.toStdString() + "; ";
        const auto refused = BinaryStream::WriteAll(Item("locked/new.txt"), MemoryBlock::FromString("new"));
        if (!refused || refused->reason != os::ErrorText(EACCES)) wrong += "a new file was not refused for its folder; ";
        const ReadResult read = BinaryStream::ReadAll(secret);
        if (read.Ok() || read.error->step != FileError::Step::Open || read.error->reason != os::ErrorText(EACCES))
            wrong += "an unreadable file was not refused for its permissions; ";
        return wrong;
    });
    fs::permissions(dir.filePath("locked").toStdString(), fs::perms(0755));
    if (!outcome.ran) GTEST_SKIP() << outcome.said;
    EXPECT_EQ(outcome.said, "");
    EXPECT_EQ(Contents(f), "new content");
    EXPECT_EQ(QDir(dir.filePath("locked")).entryList(QDir::Files), QStringList{"kept.txt"});
}
#endif

// A write that fails part-way (here: the process's file size limit) must not
// leave a truncated file in place of the old one.
TEST_F(Files, FailedWriteLeavesTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file size limit";
#else
    const FolderItem f = Item("kept.bin");
    Put(f, "old content");
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    const auto error = BinaryStream::WriteAll(f, MemoryBlock(1 << 20));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason, Reason(os::Failure::FileTooLarge));
    EXPECT_EQ(Contents(f), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.bin"});  // no temporary left over
#endif
}

TEST_F(Files, FileLargerThanMemoryIsAnError) {
    const auto total = os::MemoryAndSwapBytes();
    ASSERT_TRUE(total.has_value());
    const qint64 beyond = static_cast<qint64>(*total) + (1 << 30);
    const FolderItem f = Item("sparse.bin");
    QFile file(f.NativePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (!file.resize(beyond)) GTEST_SKIP() << "this file system cannot hold a sparse file of " << beyond << " bytes";
    file.close();
    const ReadResult r = BinaryStream::ReadAll(f);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.error->reason, Reason(os::Failure::OutOfMemory));
}

struct SavedState {
    std::string content;
    fs::perms perms;
    os::FileFacts facts;
    std::vector<std::string> entries;
};

SavedState StateOf(const QString& folder, const QString& file) {
    SavedState st;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) st.content = f.readAll().toStdString();
    st.perms = fs::status(file.toStdString()).permissions();
    os::Stat(file, st.facts);
    for (const auto& e : fs::directory_iterator(folder.toStdString())) st.entries.push_back(e.path().filename().string());
    std::sort(st.entries.begin(), st.entries.end());
    return st;
}

// The system's replace call can fail part-way. The file then holds its old
// content or the new one, never neither, and no file is left over.
TEST_F(Files, ReplaceThatFailsPartWayLosesNothing) {
#ifndef _WIN32
    GTEST_SKIP() << "a replace that fails part-way is Windows' own";
#else
    const struct {
        const char* name;
        os::ReplaceFault fault;
        bool saved;
    } cases[] = {{"old file still in place", os::ReplaceFault::OldInPlace, false},
                 {"old file already moved aside", os::ReplaceFault::OldMovedAside, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderItem f = Item("kept.txt");
        Put(f, "old content");
        os::SetReplaceFaultForTests(c.fault);
        const auto error = BinaryStream::WriteAll(f, MemoryBlock::FromString("new content"));
        os::SetReplaceFaultForTests(os::ReplaceFault::None);
        EXPECT_EQ(error.has_value(), !c.saved);
        EXPECT_EQ(Contents(f), c.saved ? "new content" : "old content");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"});
    }
#endif
}

// Every failure of a save, on both sides of a typical write buffer, leaves the
// target as it was: the same bytes, permissions and times, and no file left over.
// A target with a second name is written in place and put back.
TEST_F(Files, FailedSaveLeavesTheTargetAsItWas) {
    struct Fault {
        const char* name;
        FileError::Step step;
        os::Failure failure;
        bool sync, close, halfway;
    };
    const Fault faults[] = {
        {"full disk", FileError::Step::Write, os::Failure::DiskFull, false, false, true},
        {"file size limit", FileError::Step::Write, os::Failure::FileTooLarge, false, false, true},
        {"failing sync", FileError::Step::Sync, os::Failure::InputOutput, true, false, false},
        {"failing close", FileError::Step::Commit, os::Failure::InputOutput, false, true, false},
    };
    const std::size_t sizes[] = {1, 5000, 16 * 1024 - 1, 16 * 1024, 16 * 1024 + 1, 1 << 20};
    const std::string old = Random(10000, 3);
    int n = 0;
    for (const bool linked : {false, true})
        for (const Fault& fault : faults)
            for (const std::size_t size : sizes) {
                SCOPED_TRACE(std::string(fault.name) + ", " + std::to_string(size) + " bytes" + (linked ? ", hard link" : ""));
                const QString folder = dir.filePath(QString::number(++n));
                ASSERT_TRUE(QDir().mkpath(folder));
                const FolderItem target(folder + "/target.bin");
                Put(target, QByteArray::fromStdString(old));
                fs::permissions(target.NativePath().toStdString(), fs::perms(0640));
                if (linked) fs::create_hard_link(target.NativePath().toStdString(), (folder + "/second name").toStdString());
                const SavedState before = StateOf(folder, target.NativePath());

                BinaryStream::WriteFaults w;
                if (fault.halfway) w.refuseBytesFrom = size / 2;
                w.writeFailure = fault.failure;
                w.failSync = fault.sync;
                w.failClose = fault.close;
                const test::StreamHooks hooks;
                hooks.WriteFaults(w);
                const auto error = BinaryStream::WriteAll(target, MemoryBlock::FromString(Random(size, 5)));

                ASSERT_TRUE(error.has_value());
                EXPECT_EQ(error->step, fault.step);
                EXPECT_EQ(error->reason, Reason(fault.failure));
                const SavedState after = StateOf(folder, target.NativePath());
                EXPECT_TRUE(after.content == old);
                EXPECT_EQ(after.perms, before.perms);
                EXPECT_EQ(after.entries, before.entries);
                EXPECT_EQ(after.facts.inode, before.facts.inode);
                EXPECT_EQ(after.facts.modifiedNs, before.facts.modifiedNs);
                if (linked) {
                    EXPECT_TRUE(ReadFile((folder + "/second name").toStdString()) == old);
                }
            }
}

// The bytes of a save are made while they are written (an edited text's, say);
// memory that runs out part-way fails the save like a full disk: the target
// keeps its bytes, also when it is written in place (a second name), and no file is left over.
TEST_F(Files, SaveWhoseBytesRunOutOfMemoryLeavesTheTargetAsItWas) {
    const std::string old = Random(10000, 3);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "hard link" : "one name");
        const QString folder = dir.filePath(linked ? "linked" : "single");
        ASSERT_TRUE(QDir().mkpath(folder));
        const FolderItem target(folder + "/target.bin");
        Put(target, QByteArray::fromStdString(old));
        if (linked) fs::create_hard_link(target.NativePath().toStdString(), (folder + "/second name").toStdString());
        const SavedState before = StateOf(folder, target.NativePath());

        const std::string half = Random(20000, 5);
        const auto error = BinaryStream::WriteAll(target, [&](const platform::ByteSink& sink) {
            sink({reinterpret_cast<const std::uint8_t*>(half.data()), half.size()});
            throw std::bad_alloc();
        });

        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->reason, Reason(os::Failure::OutOfMemory));
        const SavedState after = StateOf(folder, target.NativePath());
        EXPECT_TRUE(after.content == old);
        EXPECT_EQ(after.entries, before.entries);
        if (linked) {
            EXPECT_TRUE(ReadFile((folder + "/second name").toStdString()) == old);
        }
    }
}

#ifndef _WIN32
// A saved file keeps what the target was: its permissions, owner, every name
// (hard links) and the link that named it.
TEST_F(Files, SaveKeepsPermissionsOwnerAndNames) {
    const std::string target = dir.filePath("target.txt").toStdString();
    Put(FolderItem(QString::fromStdString(target)), "old");
    fs::permissions(target, fs::perms(0604));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    }
    fs::create_hard_link(target, dir.filePath("second name").toStdString());
    fs::create_symlink(target, dir.filePath("link").toStdString());

    ASSERT_FALSE(BinaryStream::WriteAll(FolderItem(dir.filePath("link")), MemoryBlock::FromString("new")).has_value());
    EXPECT_TRUE(fs::is_symlink(dir.filePath("link").toStdString()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_nlink, 2u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
    }
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ReadFile(dir.filePath("second name").toStdString()), "new");

    // A single-named file is replaced, still with its permissions and owner.
    fs::remove(dir.filePath("second name").toStdString());
    ASSERT_FALSE(BinaryStream::WriteAll(FolderItem(QString::fromStdString(target)), MemoryBlock::FromString("newer")).has_value());
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
    }
    EXPECT_EQ(ReadFile(target), "newer");

    // A new file gets the usual permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_FALSE(BinaryStream::WriteAll(Item("fresh.txt"), MemoryBlock::FromString("x")).has_value());
    ASSERT_EQ(::stat(dir.filePath("fresh.txt").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
#endif

// A folder that takes no new file: the writable target is written in place, and
// a failure there still puts the old bytes back; a new file is refused.
TEST_F(Files, FolderWithoutRoomForANewFile) {
    const FolderItem target = Item("kept.txt");
    Put(target, "the old content");
    const test::StreamHooks hooks;
    BinaryStream::WriteFaults w;
    w.refuseNewFiles = true;
    hooks.WriteFaults(w);
    const auto inPlace = BinaryStream::WriteAll(target, MemoryBlock::FromString("new"));
    const auto refused = BinaryStream::WriteAll(Item("new.txt"), MemoryBlock::FromString("new"));
    w.refuseBytesFrom = 4;
    hooks.WriteFaults(w);
    const auto failed = BinaryStream::WriteAll(target, MemoryBlock::FromString(std::string(100, 'z')));

    EXPECT_FALSE(inPlace.has_value());
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, Reason(os::Failure::AccessDenied));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->reason, Reason(os::Failure::DiskFull));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"});
}

// Names that a path could lose on its way to the file: characters outside every
// 8-bit code page (one beyond 16 bits), a name that ends in a dot or a space
// (which the system's path rules would drop, reaching another file), and paths
// longer than the system's old limit of 260 characters. Each file is saved new,
// read, saved over and read again; a file of the shorter name stays as it was.
TEST_F(Files, EveryNameIsSavedAndReadAsItself) {
    QString deep = dir.path();
    while (deep.size() < 300) deep += "/" + QString(40, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const struct {
        const char* what;
        QString folder, name, neighbour;
    } cases[] = {
        {"mixed scripts", dir.path(), QString::fromUtf8("Gr\u00fc\u00dfe \u0434\u0430\u043d\u043d\u044b\u0435 \u65e5\u672c \u0645\u0631\u062d\u0628\u0627 \U0001F600.txt"), {}},
        {"trailing dot", dir.path(), "name.", "name"},
        {"trailing space", dir.path(), "name ", "name"},
        {"trailing dots and spaces", dir.path(), "report. .", "report"},
        {"long path", deep, "file.txt", {}},
        {"long path, trailing dot", deep, "file.", "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem neighbour(c.folder + "/" + c.neighbour);
        if (!c.neighbour.isEmpty()) Put(neighbour, "the neighbour");
        const FolderItem f(c.folder + "/" + c.name);
        EXPECT_EQ(f.Name(), c.name);
        for (const std::string content : {"first", "second, longer"}) {
            const auto error = BinaryStream::WriteAll(f, MemoryBlock::FromString(content));
            ASSERT_FALSE(error.has_value()) << error->reason.toStdString();
            EXPECT_TRUE(f.Exists());
            const ReadResult r = BinaryStream::ReadAll(f);
            ASSERT_TRUE(r.Ok()) << r.error->reason.toStdString();
            EXPECT_EQ(r.data.View(), content);
        }
        EXPECT_TRUE(QDir(c.folder).entryList(QDir::Files).contains(c.name));
        if (!c.neighbour.isEmpty()) {
            EXPECT_EQ(Contents(neighbour), "the neighbour");
            QFile::remove(neighbour.NativePath());
        }
    }
}

// A read-only file is not saved over, whether a save would replace it (the
// folder takes new files) or write it in place (it has a second name): the save
// is refused with the system's reason and the file keeps its bytes and its mark.
TEST_F(Files, ReadOnlyFileIsLeftAsItIs) {
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    auto writable = [](const FolderItem& f) {
        return (fs::status(f.NativePath().toStdWString()).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    const FolderItem single = Item("single/locked.txt"), linked = Item("linked/locked.txt");
    for (const FolderItem& f : {single, linked}) {
        ASSERT_TRUE(QDir().mkpath(f.Parent().NativePath()));
        Put(f, "old");
        fs::permissions(f.NativePath().toStdWString(), readOnly);
    }
    fs::create_hard_link(linked.NativePath().toStdWString(), Item("linked/second name").NativePath().toStdWString());
    auto save = [&] {
        std::string wrong;
        for (const FolderItem& f : {single, linked}) {
            const auto error = BinaryStream::WriteAll(f, MemoryBlock::FromString("new content"));
            if (!error || error->reason != Reason(os::Failure::AccessDenied))
                wrong += f.NativePath().toStdString() + " was not refused; ";
            if (Contents(f) != "old") wrong += f.NativePath().toStdString() + " changed; ";
        }
        if (writable(single) || writable(linked)) wrong += "a file is no longer read-only; ";
        return wrong;
    };
#ifdef _WIN32
    EXPECT_EQ(save(), "");
#else
    fs::permissions(dir.path().toStdString(), fs::perms(0755));
    for (const FolderItem& f : {single, linked}) fs::permissions(f.Parent().NativePath().toStdString(), fs::perms(0777));
    const Outcome outcome = WherePermissionsBind(save);
    if (!outcome.ran) GTEST_SKIP() << outcome.said;
    EXPECT_EQ(outcome.said, "");
#endif
    EXPECT_EQ(QDir(single.Parent().NativePath()).entryList(QDir::Files), QStringList{"locked.txt"});
    EXPECT_EQ(QDir(linked.Parent().NativePath()).entryList(QDir::Files), (QStringList{"locked.txt", "second name"}));
    for (const FolderItem& f : {single, linked}) fs::permissions(f.NativePath().toStdWString(), fs::perms::owner_write, fs::perm_options::add);
}

// A large file that is open (mapped) is saved back to its own path, replaced or,
// with a second name, written in place; the bytes saved are new ones or the
// open block itself, and another thread reads the open block all the while.
// The file gets the saved bytes, the open block keeps the old ones throughout,
// and no change on disk is reported for it.
TEST_F(Files, SaveOverAMappedFile) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const std::string old = Random(1 << 20, 21);
    const MemoryBlock other = MemoryBlock::FromString(Random(100000, 22));
    int n = 0;
    for (const bool linked : {false, true})
        for (const bool itself : {false, true}) {
            SCOPED_TRACE(std::string(linked ? "second name: written in place" : "one name: replaced")
                         + (itself ? ", the open block saved" : ", other bytes saved"));
            const FolderItem f = Item(QString("%1.bin").arg(++n));
            const std::string path = f.NativePath().toStdString();
            WriteFile(path, old);
            if (linked) fs::create_hard_link(path, path + " second name");
            const ReadResult opened = BinaryStream::ReadAll(f);
            ASSERT_TRUE(opened.Ok());
            ASSERT_FALSE(opened.data.SourceName().empty()) << "mapped";

            std::atomic<bool> stop{false};
            std::atomic<int> reads{0}, wrongReads{0};
            std::thread reader([&] {
                while (!stop) {
                    wrongReads += opened.data.View() != old;
                    ++reads;
                }
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (reads == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            const MemoryBlock& saved = itself ? opened.data : other;
            const auto error = BinaryStream::WriteAll(f, saved);
            const int readsBefore = reads;
            while (reads < readsBefore + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            stop = true;
            reader.join();

            EXPECT_FALSE(error.has_value()) << error->reason.toStdString();
            EXPECT_TRUE(ReadFile(path) == (itself ? old : std::string(other.View())));
            EXPECT_TRUE(opened.data.View() == old);
            EXPECT_EQ(wrongReads, 0);
            EXPECT_FALSE(opened.data.SourceChanged());
        }
}

// A save that needs the open file's mapping to take its bytes into memory of
// its own, which it cannot get, is reported, and leaves the file and the open
// block as they were, with no temporary file left over.
TEST_F(Files, SaveOverAMappedFileWithoutMemoryForItsBytes) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const std::string old = Random(1 << 20, 23);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "second name: written in place" : "one name: replaced");
        const QString folder = dir.filePath(linked ? "linked" : "single");
        ASSERT_TRUE(QDir().mkpath(folder));
        const FolderItem f(folder + "/mapped.bin");
        const std::string path = f.NativePath().toStdString();
        WriteFile(path, old);
        if (linked) fs::create_hard_link(path, path + " second name");
        const ReadResult opened = BinaryStream::ReadAll(f);
        ASSERT_TRUE(opened.Ok());
        const SavedState before = StateOf(folder, f.NativePath());
        BinaryStream::WriteFaults w;
        w.failPrivateCopy = true;
        hooks.WriteFaults(w);
        const auto error = BinaryStream::WriteAll(f, MemoryBlock::FromString("new"));
        hooks.WriteFaults({});
        if (!linked && !os::MappingLocksFile()) {
            // The old file lives on for the mapping: nothing to copy.
            EXPECT_FALSE(error.has_value());
            EXPECT_EQ(ReadFile(path), "new");
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->reason, Reason(os::Failure::OutOfMemory));
            EXPECT_TRUE(ReadFile(path) == old);
            EXPECT_EQ(StateOf(folder, f.NativePath()).entries, before.entries);
        }
        EXPECT_TRUE(opened.data.View() == old);
        EXPECT_FALSE(opened.data.SourceChanged());
    }
}

#ifndef _WIN32
// A real full disk: a small file system of its own, mounted in a child process's
// own mount namespace so that nothing stays mounted whatever happens.
TEST_F(Files, SaveOntoARealFullDisk) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string folder = dir.path().toStdString();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        auto say = [&](const std::string& text, int code) {
            (void)!::write(pipeFds[1], text.data(), text.size());
            ::_exit(code);
        };
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
            say(std::string("unshare: ") + std::strerror(errno), 77);
        if (uid != 0) {  // the same user inside: files of an unmapped user cannot be made
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
            std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            say(std::string("mount: ") + std::strerror(errno), 77);
        const std::string target = folder + "/existing.txt";
        WriteFile(target, "the old content");
        {  // the rest of the disk taken
            QFile filler(QString::fromStdString(folder + "/filler"));
            filler.open(QIODevice::WriteOnly);
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {}
        }
        std::string failures;
        for (const std::size_t size : {std::size_t(1), std::size_t(5000), std::size_t(256 * 1024)}) {
            const auto error = BinaryStream::WriteAll(FolderItem(QString::fromStdString(target)), MemoryBlock(size));
            if (!error || error->reason != Reason(os::Failure::DiskFull))
                failures += "a save of " + std::to_string(size) + " bytes was not reported as a full disk; ";
            if (ReadFile(target) != "the old content") failures += "the old file changed; ";
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
            if (names.size() != 2) failures += "a temporary file was left; ";
        }
        say(failures, failures.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of its own here (" << said << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
}

// A large file is mapped, not copied. Cut short by another program while
// mapped, it reads as zeros past its new end instead of ending the program, and
// the block tells that its file changed; so does a file written in place. Our
// own writes never reach the file, and a save in place leaves earlier blocks of
// the file as they were.
TEST_F(Files, MappedFileThatChangesUnderTheProgram) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const std::string data(1 << 20, 'x');
    const std::string path = dir.filePath("mapped.bin").toStdString();
    const FolderItem f(QString::fromStdString(path));

    WriteFile(path, data);
    ReadResult cut = BinaryStream::ReadAll(f);
    ASSERT_TRUE(cut.Ok());
    EXPECT_FALSE(cut.data.SourceChanged());
    EXPECT_EQ(cut.data.SourceName(), path);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::truncate(path.c_str(), 100) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::size_t xs = 0;
    for (const std::uint8_t b : cut.data.Span()) xs += b == 'x';
    EXPECT_LT(xs, data.size());
    EXPECT_GE(xs, 100u);
    EXPECT_EQ(cut.data.Byte(data.size() - 1), 0);
    EXPECT_TRUE(cut.data.SourceChanged());

    WriteFile(path, data);
    ReadResult rewritten = BinaryStream::ReadAll(f);
    ASSERT_TRUE(rewritten.Ok());
    {
        QFile w(QString::fromStdString(path));
        ASSERT_TRUE(w.open(QIODevice::ReadWrite));
        w.write("y");
    }
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_TRUE(rewritten.data.SourceChanged());

    WriteFile(path, data);
    ReadResult kept = BinaryStream::ReadAll(f);
    ASSERT_TRUE(kept.Ok());
    MemoryBlock own = kept.data;
    own.MutableData()[0] = 'z';
    EXPECT_EQ(ReadFile(path), data);
    fs::create_hard_link(path, dir.filePath("second name").toStdString());  // written in place
    ASSERT_FALSE(BinaryStream::WriteAll(f, MemoryBlock::FromString(std::string(10, 'n'))).has_value());
    EXPECT_EQ(ReadFile(path), std::string(10, 'n'));
    EXPECT_TRUE(kept.data.View() == data);
}

// Mappings are guarded against a cut by another program only so many at a
// time: a file beyond them is copied, and a cut leaves its bytes as they were.
// A mapping that goes gives its guard to the next file.
TEST_F(Files, FilesBeyondTheMappingGuardsAreCopied) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const std::string data = Random(8192, 11);
    auto path = [&](std::size_t i) { return dir.filePath(QString("f%1.bin").arg(i)).toStdString(); };
    auto read = [&](std::size_t i) {
        WriteFile(path(i), data);
        return BinaryStream::ReadAll(FolderItem(QString::fromStdString(path(i))));
    };
    std::vector<ReadResult> held;
    for (std::size_t i = 0; i < 256; ++i) {  // far more files than guards
        held.push_back(read(i));
        ASSERT_TRUE(held.back().Ok());
        if (held.back().data.SourceName().empty())
            break;
    }
    ASSERT_TRUE(held.back().data.SourceName().empty()) << "all " << held.size() << " files were mapped";
    ASSERT_EQ(::truncate(path(held.size() - 1).c_str(), 0), 0);
    EXPECT_TRUE(held.back().data.View() == data);

    held.erase(held.begin());
    EXPECT_EQ(read(held.size() + 1).data.SourceName(), path(held.size() + 1));
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::size_t MappingsOf(const std::string& path) {
    std::size_t n = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) n += line.ends_with(" " + path);
    return n;
}

// Memory that runs out at any step of mapping a file is reported, and leaves no
// mapping and no open file behind.
TEST_F(Files, MappedReadOutOfMemoryLeavesNothingBehind) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const std::string data = Random(64 * 1024, 9);
    const std::string path = dir.filePath("mapped.bin").toStdString();
    WriteFile(path, data);
    const FolderItem f(QString::fromStdString(path));
    const std::size_t descriptors = OpenDescriptors();
    for (long n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        gFailAllocationIn = n;
        ReadResult r = BinaryStream::ReadAll(f);
        gFailAllocationIn = -1;
        if (r.Ok()) {
            EXPECT_EQ(r.data.SourceName(), path);
            EXPECT_TRUE(r.data.View() == data);
            break;
        }
        EXPECT_EQ(r.error->reason, Reason(os::Failure::OutOfMemory));
        EXPECT_EQ(MappingsOf(path), 0u);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        ASSERT_LT(n, 100);
    }
}

#endif

} // namespace
