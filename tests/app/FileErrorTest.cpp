// Files that cannot be read or written: a message box names the file and the
// system's reason, the status says what failed, the window stays as it was,
// and a failed save never leaves a truncated file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/resource.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <QFile>
#include <QGuiApplication>
#include <QWidget>

#include "AppDriver.h"
#include "OsFacts.h"
#include "StreamHooks.h"
#include "platform/data/BinaryStream.h"
#include "platform/data/Os.h"

namespace tarnex::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Reason(int code) { return platform::os::ErrorText(code).toStdString(); }
std::string Reason(platform::os::Failure f) { return Reason(platform::os::ErrorCode(f)); }

// Checks the report of a failed save of `target` for the system's `reason`.
void ExpectSaveFailureReported(const AppDriver& d, const std::string& target, const std::string& reason) {
    const std::string what = "Writing file '" + ::test::NativePath(target) + "' failed";
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], what + ".");
    EXPECT_EQ(d.explanations[0], reason);
    EXPECT_EQ(d.Status(), what + ": " + reason + ".");
}

TEST(FileErrors, SaveIntoAMissingFolderReportsAndChangesNothing) {
    TempFolder folder;
    AppDriver d;
    d.Type("data to keep");
    const std::string target = folder.File("no-such-folder/out.txt");
    d.Save(target);
    ExpectSaveFailureReported(d, target, ::test::MissingFolderText().toStdString());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(d.Buffer(), "data to keep");
    EXPECT_EQ(d.Text(), "data to keep");
}

TEST(FileErrors, SaveOntoAFullDiskLeavesTheOldFileWhole) {
    // A size limit on the files this process writes fails the write as a full disk would.
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file size limit (the fault seam case below covers it)";
#else
    TempFolder folder;
    const std::string target = folder.File("existing.txt");
    WriteFile(target, "the old content");
    AppDriver d;
    d.Paste(std::string(64 * 1024, 'z'));

    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    d.Save(target);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    ExpectSaveFailureReported(d, target, Reason(platform::os::Failure::FileTooLarge));
    EXPECT_EQ(ReadFile(target), "the old content");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"existing.txt"}) << "no temporary file is left";
    EXPECT_EQ(d.Buffer().size(), 64u * 1024);
#endif
}

// A disk that fills up while a small file is written, or whose sync fails: the
// save is reported as failed and the old file stays.
TEST(FileErrors, SaveOfASmallFileOntoAFullDisk) {
    using platform::BinaryStream::WriteFaults;
    WriteFaults full;
    full.refuseBytesFrom = 0;
    WriteFaults syncFails;
    syncFails.failSync = true;
    const struct {
        WriteFaults faults;
        platform::os::Failure reason;
    } cases[] = {{full, platform::os::Failure::DiskFull}, {syncFails, platform::os::Failure::InputOutput}};
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string target = folder.File("existing.txt");
        WriteFile(target, "the old content");
        AppDriver d;
        d.Type("small new content");
        const ::test::StreamHooks hooks;
        hooks.WriteFaults(c.faults);
        d.Save(target);
        ExpectSaveFailureReported(d, target, Reason(c.reason));
        EXPECT_EQ(ReadFile(target), "the old content");
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"existing.txt"}) << "no temporary file is left";
        EXPECT_EQ(d.Buffer(), "small new content");
    }
}

TEST(FileErrors, SaveIntoAReadOnlyFolder) {
    if (!::test::PermissionsBind())
        GTEST_SKIP() << "folder permissions do not stop this process's writes (root, or Windows)";
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    AppDriver d;
    d.Type("x");
    const std::string target = folder.File("out.txt");
    d.Save(target);
    ExpectSaveFailureReported(d, target, Reason(EACCES));
    EXPECT_FALSE(fs::exists(target));
}

TEST(FileErrors, FailedLoadKeepsBufferViewAndUndoStack) {
    TempFolder folder;
    // A sparse file larger than memory and swap together cannot be held (1 TiB).
    const std::string huge = folder.File("huge.bin");
    QFile hugeFile(QString::fromStdString(huge));
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    const bool sparse = hugeFile.resize(qint64(1) << 40);  // 1 TiB
    hugeFile.close();
    std::string unreadable;
    if (::test::PermissionsBind()) {
        unreadable = folder.File("secret.txt");
        WriteFile(unreadable, "secret");
        fs::permissions(unreadable, fs::perms::none);
    }
    if (!sparse && unreadable.empty())
        GTEST_SKIP() << "this filesystem takes no 1 TiB sparse file and permissions do not stop reading";

    for (const std::string& path : {sparse ? huge : std::string(), unreadable}) {
        if (path.empty())
            continue;
        SCOPED_TRACE(path);
        AppDriver d;
        d.Type("before the load");
        d.Open(path);
        const std::string what = "Reading file '" + ::test::NativePath(path) + "' failed";
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], what + ".");
        EXPECT_FALSE(d.explanations[0].empty());
        EXPECT_EQ(d.Status().rfind(what + ": ", 0), 0u) << d.Status();
        EXPECT_EQ(d.Text(), "before the load");
        EXPECT_EQ(d.Buffer(), "before the load");
        EXPECT_TRUE(d.TextViewShown());
        EXPECT_TRUE(d.Editor()->isEnabled());
        EXPECT_FALSE(d.Enabled("tbUndo")) << "the load's snapshot is taken back";
        d.Type("!");  // the text view takes typing again
        EXPECT_EQ(d.Buffer(), "before the load!");
    }
}

// Opens `path` in a window with a full undo stack, `duringRead` running while
// the file is read: the load is refused with `message` after the quoted path,
// and buffer, view and the full undo stack stay as they were.
void ExpectRefusedKeepingEverything(const std::string& path, const std::string& message,
                                                     const std::function<void()>& duringRead,
                                                     const std::function<void()>& before = nullptr) {
    SCOPED_TRACE(path + message);
    if (before) before();
    AppDriver d;
    d.Type("a");
    std::vector<std::string> buffers{d.Buffer()};
    for (int i = 0; i < 26; ++i) {  // a full undo stack
        d.Click("tbEncode");
        buffers.push_back(d.Buffer());
    }
    {
        const ::test::StreamHooks hooks;
        hooks.ReadHook(duringRead);
        d.Open(path);
    }

    const std::string shown = "'" + ::test::NativePath(path) + "'" + message;
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], shown);
    EXPECT_EQ(d.Status(), shown);
    EXPECT_EQ(d.Buffer(), buffers.back());
    EXPECT_EQ(d.Text(), buffers.back());
    EXPECT_TRUE(d.Editor()->isEnabled());
    for (int i = 25; i >= 0; --i) {
        ASSERT_TRUE(d.Enabled("tbUndo")) << i;
        d.Click("tbUndo");
        ASSERT_EQ(d.Buffer(), buffers[static_cast<std::size_t>(i)]) << i;
    }
    d.Type("!");  // the window still takes typing
    EXPECT_EQ(d.Text(), "a!");
}

// A file that is not a regular file is refused before anything is read (a FIFO
// would block forever).
TEST(FileErrors, NotRegularFilesAreRefusedAndLeaveEverythingAsItWas) {
    TempFolder folder;
    const std::string notRegular = " is not a regular file and cannot be opened.";
#ifdef _WIN32
    // Names kept for devices, in every folder, also with an extension.
    for (const std::string name : {"NUL", "nul.txt", "COM1"})
        ExpectRefusedKeepingEverything(folder.File(name), notRegular, nullptr);
#else
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder.File("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const std::string& path : {fifo, socketPath, std::string("/dev/null")})
        ExpectRefusedKeepingEverything(path, notRegular, nullptr);
    ::close(sock);
#endif
}

// A FIFO or device, opened or dropped, is refused without being opened even
// for a moment: opening a device can act on it (arm a watchdog, rewind a tape),
// and opening a FIFO lets a writer that waits for a reader go on.
TEST(FileErrors, NotRegularFilesAreNotEvenOpened) {
#ifndef __linux__
    GTEST_SKIP() << "the check watches the items with Linux's inotify";
#else
    TempFolder folder;
    std::vector<std::string> items{folder.File("fifo")};
    ASSERT_EQ(::mkfifo(items[0].c_str(), 0600), 0);
    if (::mknod(folder.File("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)  // root only: a copy of /dev/null
        items.push_back(folder.File("null"));
    const struct {
        const char* name;
        std::function<void(AppDriver&, const std::string&)> take;
    } ways[] = {
        {"opened", [](AppDriver& d, const std::string& path) { d.Open(path); }},
        {"dropped", [](AppDriver& d, const std::string& path) { d.Drop(path); }},
    };
    for (const std::string& item : items)
        for (const auto& way : ways) {
            SCOPED_TRACE(item + " " + way.name);
            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, item.c_str(), IN_OPEN), 0);
            AppDriver d;
            way.take(d, item);
            EXPECT_EQ(d.messages, std::vector<std::string>{"'" + item + "' is not a regular file and cannot be opened."});
            char event[sizeof(inotify_event) + NAME_MAX + 1];
            EXPECT_EQ(::read(watch, event, sizeof event), -1) << "the item was opened";
            ::close(watch);
        }
#endif
}

// A save onto a FIFO, socket or device (or a link to one) is refused: the
// item is not replaced by a file, nor written (a FIFO without a reader would
// wait forever), and the window keeps its data.
TEST(FileErrors, SaveOntoWhatIsNotARegularFileIsRefused) {
    TempFolder folder;
#ifdef _WIN32
    // Names kept for devices, in every folder, also with an extension.
    const std::vector<std::string> targets{folder.File("NUL"), folder.File("nul.txt"), folder.File("COM1")};
#else
    std::vector<std::string> targets{folder.File("fifo"), folder.File("socket"), folder.File("link to the fifo")};
    ASSERT_EQ(::mkfifo(targets[0].c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, targets[1].c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(targets[0], targets[2]);
    if (::mknod(folder.File("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)  // root only: a copy of /dev/null
        targets.push_back(folder.File("null"));
#endif
    const std::vector<std::string> entries = Entries(folder.Path());
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const fs::file_type type = fs::symlink_status(target).type();
        AppDriver d;
        d.Type("data to keep");
        d.Save(target);
        const std::string refused = "'" + ::test::NativePath(target) + "' is not a regular file and cannot be written.";
        EXPECT_EQ(d.messages, std::vector<std::string>{refused});
        EXPECT_EQ(d.Status(), refused);
        EXPECT_EQ(fs::symlink_status(target).type(), type);
        EXPECT_EQ(Entries(folder.Path()), entries) << "no temporary file is left";
        EXPECT_EQ(d.Buffer(), "data to keep");
    }
#ifndef _WIN32
    ::close(sock);
#endif
}

// Files that do not tell their size: those under /sys report a page whatever
// they hold, and are read whole; one that never ends (/proc/self/pagemap goes
// on for hundreds of GiB) is refused as too large before it takes all memory,
// and the window keeps its data.
TEST(FileErrors, FilesThatDoNotTellTheirSize) {
    const std::string sys = "/sys/class/net/lo/address";
    const std::string endless = "/proc/self/pagemap";
    if (!fs::exists(sys) || !fs::exists(endless))
        GTEST_SKIP() << "no " << sys << " or " << endless << " here";
    {
        AppDriver d;
        d.Open(sys);
        EXPECT_EQ(d.messages, std::vector<std::string>{});
        EXPECT_EQ(d.Status(), "File '" + ::test::NativePath(sys) + "' loaded.");
        EXPECT_EQ(d.Buffer(), "00:00:00:00:00:00\n");
    }
    const ::test::StreamHooks hooks;
    hooks.ReadToEndLimit(1 << 20);
    AppDriver d;
    d.Type("data to keep");
    d.Open(endless);
    const std::string what = "Reading file '" + ::test::NativePath(endless) + "' failed";
    EXPECT_EQ(d.messages, std::vector<std::string>{what + "."});
    EXPECT_EQ(d.Status(), what + ": " + Reason(platform::os::Failure::FileTooLarge) + ".");
    EXPECT_EQ(d.Buffer(), "data to keep");
    EXPECT_EQ(d.Text(), "data to keep");
    EXPECT_TRUE(d.Editor()->isEnabled());
}

// A large file that the system cannot map, as some network and FUSE file
// systems cannot, is copied instead. Here: a PCI device's configuration under
// /sys, with the size from which files are mapped brought down to it.
TEST(FileErrors, FileThatCannotBeMappedIsCopied) {
    std::string config;
    std::error_code error;
    for (const auto& device : fs::directory_iterator("/sys/bus/pci/devices", error))
        if (fs::exists(device.path() / "config")) {
            config = (device.path() / "config").string();
            break;
        }
    if (config.empty())
        GTEST_SKIP() << "no PCI device under /sys here";
    const std::string bytes = ReadFile(config);
    const ::test::StreamHooks hooks;
    hooks.MapFrom(16);
    ASSERT_GE(bytes.size(), 16u);
    AppDriver d;
    d.Open(config);
    EXPECT_EQ(d.messages, std::vector<std::string>{});
    EXPECT_EQ(d.Status(), "File '" + ::test::NativePath(config) + "' loaded.");
    EXPECT_EQ(d.Buffer().size(), bytes.size());
    EXPECT_EQ(d.Buffer().substr(0, 4), bytes.substr(0, 4)) << "the device's vendor and number";
}

// A link to a file yet to be made: the save makes that file, wherever the link
// points, and the link stays.
TEST(FileErrors, SaveThroughALinkToAMissingFile) {
#ifdef _WIN32
    GTEST_SKIP() << "links need privileges on Windows";
#else
    TempFolder folder;
    fs::create_directory(folder.File("sub"));
    const struct {
        const char* name;
        std::string link, pointsTo, target;
    } cases[] = {
        {"relative", folder.File("relative"), "made.txt", folder.File("made.txt")},
        {"into a folder, absolute", folder.File("absolute"), folder.File("sub/made.txt"), folder.File("sub/made.txt")},
        {"link to a link", folder.File("chain"), "sub/../relative", folder.File("made.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.pointsTo, c.link);
        fs::remove(c.target);
        AppDriver d;
        d.Type(c.name);
        d.Save(c.link);
        EXPECT_EQ(d.Status(), "File successfully written.");
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(ReadFile(c.target), c.name);
    }
#endif
}

// A name as long as a name may be (255 bytes) is saved, new or over an
// existing file, with no temporary file left over.
TEST(FileErrors, SaveUnderTheLongestName) {
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\xc3\xa9";  // two bytes each
    for (const std::string& name : {std::string(251, 'n') + ".txt", accented + ".txt"})
        for (const bool exists : {false, true}) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (exists ? ", replaced" : ", new"));
            TempFolder folder;
            const std::string target = folder.File(name);
            if (exists) WriteFile(target, "the old content");
            AppDriver d;
            d.Type("saved");
            d.Save(target);
            EXPECT_EQ(d.messages, std::vector<std::string>{});
            EXPECT_EQ(d.Status(), "File successfully written.");
            EXPECT_EQ(ReadFile(target), "saved");
            EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{name});
        }
}

// A file that changes while it is read (grows, shrinks, is rewritten or
// replaced) is reported, and nothing of it is taken.
TEST(FileErrors, FileChangedWhileReadLeavesEverythingAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses every writer while the program reads a file";
#else
    TempFolder folder;
    const std::string file = folder.File("changing.txt");
    const std::string changed = " changed while it was read.";
    const std::function<void()> changes[] = {
        [&] { std::ofstream(file, std::ios::app) << "more"; },
        [&] { fs::resize_file(file, 3); },
        [&] {
            WriteFile(file, "other content of the same size!!");
            fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
        },
        [&] {
            WriteFile(folder.File("other.txt"), "another file");
            fs::rename(folder.File("other.txt"), file);
        },
    };
    for (const auto& change : changes)
        ExpectRefusedKeepingEverything(file, changed, change, [&] { WriteFile(file, "the file's first content, 32 by"); });
#endif
}

// A large file is read where it lies on disk. Cut short by another program
// while open, it does not end the program: the next command that reads the data
// says that the file changed, once.
TEST(FileErrors, FileCutShortWhileOpen) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no other program cut short a file the program has mapped";
#else
    const ::test::StreamHooks hooks;
    hooks.MapFrom(4096);
    TempFolder folder;
    const std::string path = folder.File("large.txt");
    WriteFile(path, std::string(1 << 20, 'x'));
    AppDriver d;
    d.Open(path);
    ASSERT_EQ(d.Status(), "File '" + path + "' loaded.");
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    d.Click("tbEncode");
    d.Click("tbUndo");
    d.Click("tbEncode");
    const std::string message = "'" + path + "' changed on disk after it was opened; the data may not be what was loaded.";
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], message);
    EXPECT_EQ(d.Status(), "Data successfully encoded.");
#endif
}

// A large file (read where it lies on disk) is saved back to its own path, as
// its one name (replaced) or with a second name (written in place): the save
// succeeds, undo brings back the bytes that were opened, and no command says
// that the file changed on disk.
TEST(FileErrors, SaveOverTheOpenLargeFile) {
    const ::test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const std::string opened(1 << 20, 'x');
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "second name" : "one name");
        TempFolder folder;
        const std::string path = folder.File("large.txt");
        WriteFile(path, opened);
        if (linked) fs::create_hard_link(path, folder.File("second name"));
        AppDriver d;
        d.Open(path);
        ASSERT_EQ(d.Status(), "File '" + ::test::NativePath(path) + "' loaded.");
        d.Click("tbEncode");
        const std::string encoded = d.Buffer();
        d.Save(path);
        EXPECT_EQ(d.Status(), "File successfully written.");
        EXPECT_TRUE(ReadFile(path) == encoded);
        d.Click("tbUndo");
        EXPECT_TRUE(d.Buffer() == opened);
        d.Click("tbEncode");
        EXPECT_EQ(d.messages, std::vector<std::string>{});
        EXPECT_EQ(d.Status(), "Data successfully encoded.");
    }
}

// The open file deleted, or another file put in its place, by another program:
// a save to its path writes the bytes that were opened, whether they were
// copied (small) or are read where they lay on disk (large).
TEST(FileErrors, SaveAfterTheOpenFileWasDeletedOrReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no other program delete or replace a file the program has open";
#else
    const ::test::StreamHooks hooks;
    hooks.MapFrom(64 * 1024);
    for (const std::size_t size : {std::size_t(100), std::size_t(1) << 20})
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + (replaced ? "replaced" : "deleted"));
            TempFolder folder;
            const std::string path = folder.File("opened.txt");
            const std::string opened(size, 'o');
            WriteFile(path, opened);
            AppDriver d;
            d.Open(path);
            ASSERT_EQ(d.Status(), "File '" + path + "' loaded.");
            fs::remove(path);
            if (replaced) {
                WriteFile(folder.File("other.txt"), "another program's file");
                fs::rename(folder.File("other.txt"), path);
            }
            d.Save(path);
            EXPECT_EQ(d.Status(), "File successfully written.");
            EXPECT_TRUE(ReadFile(path) == opened);
            EXPECT_TRUE(d.Buffer() == opened);
        }
#endif
}

// Memory that runs out in a command is reported as such, and buffer, views and
// undo stack are as before the command.
TEST(FileErrors, OutOfMemoryInACommandChangesNothing) {
    const std::string base64(4000, 'Q');  // decodes to 3000 bytes
    const struct {
        std::string text, step;
        std::size_t limit;
        std::function<void(AppDriver&)> command;
    } cases[] = {
        {std::string(1000, 'e'), "encode", 1100, [](AppDriver& d) { d.Click("tbEncode"); }},
        {base64, "decode", 2000, [](AppDriver& d) { d.Choose("tbDecode", "from BASE64"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        AppDriver d;
        d.Paste(c.text);
        const std::string buffer = d.Buffer();
        const std::string count = d.ByteCount();
        platform::MemoryBlock::SetAllocationLimitForTests(c.limit);
        c.command(d);
        platform::MemoryBlock::SetAllocationLimitForTests(0);
        const std::string message = "There is not enough memory to " + c.step + " that much data.";
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], message);
        EXPECT_EQ(d.Status(), message);
        EXPECT_EQ(d.Text(), c.text);
        EXPECT_EQ(d.Buffer(), buffer);
        EXPECT_EQ(d.ByteCount(), count);
        EXPECT_TRUE(d.TextViewShown());
        EXPECT_FALSE(d.Enabled("tbUndo"));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

} // namespace
} // namespace tarnex::test
