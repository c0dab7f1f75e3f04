#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "platform/data/BinaryStream.h"
#include "platform/data/Os.h"

using namespace platform;

namespace {

// The system's own words for an error code, in whatever language it speaks.
QString SystemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

class Files : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FolderItem Item(const QString& name) const { return FolderItem(dir.filePath(name)); }
    static QByteArray Contents(const FolderItem& f) {
        QFile file(f.NativePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static void Put(const FolderItem& f, const QByteArray& bytes) {
        QFile file(f.NativePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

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
    EXPECT_TRUE(missing.error->reason.contains(SystemText(ENOENT))) << missing.error->reason.toStdString();

    const auto noFolder = BinaryStream::WriteAll(Item("no/such/folder.txt"), MemoryBlock::FromString("x"));
    ASSERT_TRUE(noFolder.has_value());
    EXPECT_FALSE(noFolder->reason.isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const auto onFolder = BinaryStream::WriteAll(Item("folder"), MemoryBlock::FromString("x"));
    ASSERT_TRUE(onFolder.has_value());
    EXPECT_EQ(onFolder->reason, SystemText(EISDIR));
    EXPECT_FALSE(BinaryStream::ReadAll(Item("folder")).Ok());
}

TEST_F(Files, ReadOnlyFolderRefusesAndKeepsTheFile) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: permission checks do not apply";
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const FolderItem f = Item("locked/kept.txt");
    Put(f, "old");
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const auto error = BinaryStream::WriteAll(f, MemoryBlock::FromString("new"));
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->reason.contains(SystemText(EACCES))) << error->reason.toStdString();
    EXPECT_EQ(Contents(f), "old");
}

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
    EXPECT_EQ(error->reason, SystemText(EFBIG));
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
    EXPECT_EQ(r.error->reason, SystemText(ENOMEM));
}

} // namespace
