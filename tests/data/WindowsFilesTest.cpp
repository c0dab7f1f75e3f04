// Files as Windows has them: attributes, other programs' sharing modes, device
// names in any folder, network paths, drives that go away.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "StreamHooks.h"
#include "TempFiles.h"
#include "platform/data/BinaryStream.h"
#include "platform/data/Os.h"

using namespace platform;

namespace {

class WindowsFiles : public test::TempFiles {
protected:
    static std::wstring Wide(const FolderItem& f) { return f.NativePath().toStdWString(); }
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

// A save keeps the hidden and system attributes, whether it replaces the file
// or, with a second name, writes it in place, and marks the file for backups
// as every change does (the archive attribute).
TEST_F(WindowsFiles, SaveKeepsHiddenAndSystemAttributes) {
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "second name" : "one name");
        const FolderItem f = Item(linked ? "linked.ini" : "single.ini");
        Put(f, "old");
        if (linked) ASSERT_TRUE(CreateHardLinkW(Wide(Item("second name")).c_str(), Wide(f).c_str(), nullptr));
        ASSERT_TRUE(SetFileAttributesW(Wide(f).c_str(), kept));
        const auto error = BinaryStream::WriteAll(f, MemoryBlock::FromString("new content"));
        EXPECT_FALSE(error.has_value()) << error->reason.toStdString();
        EXPECT_EQ(Contents(f), "new content");
        EXPECT_EQ(GetFileAttributesW(Wide(f).c_str()) & kept, kept);
        EXPECT_TRUE(GetFileAttributesW(Wide(f).c_str()) & FILE_ATTRIBUTE_ARCHIVE);
    }
}

// A file that another program holds open without letting others read, write or
// delete it: opening and saving it are refused with the system's reason, and
// nothing of it is lost. A program that only reads it lets it be opened, and a
// save then takes its place or reports why not, keeping the old content.
TEST_F(WindowsFiles, FileHeldByAnotherProgram) {
    const struct {
        const char* what;
        DWORD access, share;
        bool opens;
    } holders[] = {
        {"writer that shares nothing", GENERIC_READ | GENERIC_WRITE, 0, false},
        {"reader that shares nothing", GENERIC_READ, 0, false},
        {"writer that shares reading", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, true},
        {"reader that shares reading", GENERIC_READ, FILE_SHARE_READ, true},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.what);
        const FolderItem f = Item("held.txt");
        Put(f, "the old content");
        HANDLE holder = CreateFileW(Wide(f).c_str(), h.access, h.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);

        const ReadResult read = BinaryStream::ReadAll(f);
        const auto saved = BinaryStream::WriteAll(f, MemoryBlock::FromString("new"));
        CloseHandle(holder);

        EXPECT_EQ(read.Ok(), h.opens);
        if (read.Ok()) {
            EXPECT_EQ(read.data.View(), "the old content");
        } else {
            EXPECT_EQ(read.error->reason, os::ErrorText(ERROR_SHARING_VIOLATION));
        }
        ASSERT_TRUE(saved.has_value());
        EXPECT_FALSE(saved->reason.isEmpty());
        EXPECT_EQ(Contents(f), "the old content");
        EXPECT_EQ(Entries(), QStringList{"held.txt"});

        // Let go of, the file is saved.
        EXPECT_FALSE(BinaryStream::WriteAll(f, MemoryBlock::FromString("new")).has_value());
        EXPECT_EQ(Contents(f), "new");
        QFile::remove(f.NativePath());
    }
}

// Names the system takes for a device in any folder, also with an extension:
// the device is not opened, nothing is read from it or written to it, and no
// file is made.
TEST_F(WindowsFiles, DeviceNamesAreNeitherReadNorWritten) {
    for (const char* name : {"NUL", "nul.txt", "Con", "con.log", "AUX", "aux.txt", "PRN", "COM1", "com1 .bin", "LPT1.txt"}) {
        SCOPED_TRACE(name);
        const FolderItem f = Item(QString::fromLatin1(name));
        const ReadResult read = BinaryStream::ReadAll(f);
        ASSERT_FALSE(read.Ok());
        EXPECT_EQ(read.error->step, FileError::Step::NotRegularFile);
        const auto saved = BinaryStream::WriteAll(f, MemoryBlock::FromString("data"));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->step, FileError::Step::NotRegularFile);
        EXPECT_EQ(Entries(), QStringList{});
    }
    // A file of such a name (a system that reads it as a file name makes one,
    // as do tools that pass names as they are) is that file, and so are the
    // temporary file and the backup that saving it makes.
    const FolderItem file = Item("aux.c");
    HANDLE h = CreateFileW((L"\\\\?\\" + Wide(file)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ASSERT_EQ(Entries(), QStringList{"aux.c"});
    EXPECT_TRUE(file.Exists());
    os::FileFacts before, after;
    ASSERT_EQ(os::Stat(file.NativePath(), before), 0);
    EXPECT_FALSE(BinaryStream::WriteAll(file, MemoryBlock::FromString("int aux;")).has_value());
    ASSERT_EQ(os::Stat(file.NativePath(), after), 0);
    EXPECT_NE(after.inode, before.inode) << "replaced through a temporary file of its own, not a device";
    const ReadResult read = BinaryStream::ReadAll(file);
    ASSERT_TRUE(read.Ok()) << read.error->reason.toStdString();
    EXPECT_EQ(read.data.View(), "int aux;");
    EXPECT_EQ(Entries(), QStringList{"aux.c"});
    EXPECT_TRUE(DeleteFileW((L"\\\\?\\" + Wide(file)).c_str()));
}

// Places that are not there: a network share, a drive, a folder that was
// removed. Opening and saving say why, and nothing is made.
TEST_F(WindowsFiles, PlacesThatAreNotThere) {
    QString drive;
    for (char letter = 'Z'; letter >= 'D' && drive.isEmpty(); --letter)
        if (!(GetLogicalDrives() & (1u << (letter - 'A')))) drive = QString("%1:\\").arg(QChar(letter));
    ASSERT_FALSE(drive.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    ASSERT_TRUE(QDir(dir.path()).rmdir("gone"));
    const FolderItem share("\\\\no-such-server\\share\\folder\\file.txt");
    EXPECT_EQ(share.NativePath(), "\\\\no-such-server\\share\\folder\\file.txt");
    EXPECT_EQ(share.Parent().NativePath(), "\\\\no-such-server\\share\\folder");
    for (const FolderItem& f : {share, FolderItem(drive + "file.txt"), Item("gone/file.txt")}) {
        SCOPED_TRACE(f.NativePath().toStdString());
        EXPECT_FALSE(f.Exists());
        const ReadResult read = BinaryStream::ReadAll(f);
        ASSERT_FALSE(read.Ok());
        EXPECT_FALSE(read.error->reason.isEmpty());
        const auto saved = BinaryStream::WriteAll(f, MemoryBlock::FromString("data"));
        ASSERT_TRUE(saved.has_value());
        EXPECT_FALSE(saved->reason.isEmpty());
        EXPECT_FALSE(f.Exists());
    }
}

// Cuts the file at `path` to `size` bytes from outside Windows, as only Wine
// lets a test do: no Windows program can cut a file that is mapped.
bool CutFromOutside(const QString& path, int size) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    char* name = unixName(path.toStdWString().c_str());
    if (!name)
        return false;
    std::wstring command = L"/usr/bin/truncate -s " + std::to_wstring(size) + L" \"" + QString::fromLocal8Bit(name).toStdWString() + L"\"";
    HeapFree(GetProcessHeap(), 0, name);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine gives no handle to wait on for a program from outside Windows: the file tells when it is done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QFileInfo(path).size() != size && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return QFileInfo(path).size() == size;
}

// A large file is read where it lies on disk. Its bytes can go away under the
// program (a removed drive, a lost network share): reading them then does not
// end the program; they read as zeros, and the block tells that its file changed.
TEST_F(WindowsFiles, MappedFileWhoseBytesGoAway) {
    const test::StreamHooks hooks;
    hooks.MapFrom(4096);
    const FolderItem f = Item("mapped.bin");
    const std::string data(1 << 20, 'x');
    Put(f, QByteArray::fromStdString(data));
    const ReadResult r = BinaryStream::ReadAll(f);
    ASSERT_TRUE(r.Ok());
    ASSERT_FALSE(r.data.SourceName().empty()) << "mapped";
    EXPECT_EQ(r.data.Byte(0), 'x');
    if (!CutFromOutside(f.NativePath(), 100)) GTEST_SKIP() << "only Wine lets a test take a mapped file's bytes away";

    std::size_t xs = 0;
    for (const std::uint8_t b : r.data.Span()) xs += b == 'x';
    EXPECT_LT(xs, data.size());
    EXPECT_EQ(r.data.Byte(data.size() - 1), 0);
    EXPECT_TRUE(r.data.SourceChanged());
}

} // namespace
