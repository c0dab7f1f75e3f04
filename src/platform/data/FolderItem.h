// A reference to a file or folder by its path; the item need not exist.
#pragma once

#include <QString>

namespace platform {

class FolderItem {
public:
    // No item.
    FolderItem() = default;
    explicit FolderItem(const QString& path);

    bool IsNull() const { return path_.isEmpty(); }
    // The full path in the system's own notation.
    QString NativePath() const;
    // The last path component.
    QString Name() const;
    // The part of the name after its last dot, without the dot; empty when none.
    QString Extension() const;
    bool Exists() const;
    bool IsFolder() const;  // `Directory`
    // The folder that holds this item (a null item for the root).
    FolderItem Parent() const;
    FolderItem Child(const QString& name) const;

    bool operator==(const FolderItem& other) const { return path_ == other.path_; }

private:
    QString path_;  // absolute and clean, '/' separated
};

} // namespace platform
