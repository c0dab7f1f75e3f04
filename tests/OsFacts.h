// What the tests meet differently on each system: paths, the system's error
// texts, and whether permission bits bind this process.
#pragma once

#include <string>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cerrno>

#include "platform/data/Os.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace test {

// A path as the program shows it: absolute, with the system's separators
// (on Windows "/tmp/x" is on the current drive: "C:\tmp\x").
inline std::string NativePath(const std::string& path) {
    return QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toStdString();
}

// The system's text for a missing folder on the way to a file, as file errors carry it.
inline QString MissingFolderText() {
#ifdef _WIN32
    return platform::os::ErrorText(3);  // ERROR_PATH_NOT_FOUND
#else
    return platform::os::ErrorText(ENOENT);
#endif
}

// Whether permission bits keep this process from a file or folder: not for
// root, and not on Windows, where they only set the read-only attribute.
inline bool PermissionsBind() {
#ifdef _WIN32
    return false;
#else
    return geteuid() != 0;
#endif
}

} // namespace test
