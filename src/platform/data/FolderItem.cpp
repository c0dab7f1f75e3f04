#include "platform/data/FolderItem.h"
#include "platform/data/Os.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

FolderItem::FolderItem(const QString& path)
    : path_(path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath())) {}

QString FolderItem::NativePath() const { return QDir::toNativeSeparators(path_); }

QString FolderItem::Name() const { return QFileInfo(path_).fileName(); }

QString FolderItem::Extension() const {
    const QString name = Name();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool FolderItem::Exists() const {
    if (path_.isEmpty())
        return false;
    if (QFileInfo::exists(path_))
        return true;
    // What Qt does not see is there too: a device (Windows keeps names such as
    // NUL for devices in every folder), or a file that has such a name.
    os::FileFacts facts;
    return os::Stat(NativePath(), facts) == 0 && facts.kind != os::FileFacts::Kind::Missing;
}

bool FolderItem::IsFolder() const { return !path_.isEmpty() && QFileInfo(path_).isDir(); }

FolderItem FolderItem::Parent() const {
    if (path_.isEmpty() || QDir(path_).isRoot()) return {};
    return FolderItem(QFileInfo(path_).path());
}

FolderItem FolderItem::Child(const QString& name) const {
    if (path_.isEmpty()) return {};
    return FolderItem(path_ + QLatin1Char('/') + name);
}

} // namespace platform
