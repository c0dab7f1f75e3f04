// A test's own folder of files, gone with the test, and the file tests' ways
// to put bytes into a file and read them back without the code under test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/data/FolderItem.h"

namespace test {

class TempFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::FolderItem Item(const QString& name) const { return platform::FolderItem(dir.filePath(name)); }
    static QByteArray Contents(const platform::FolderItem& f) {
        QFile file(f.NativePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static void Put(const platform::FolderItem& f, const QByteArray& bytes) {
        QFile file(f.NativePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace test
