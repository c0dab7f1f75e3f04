// What a drop carries: files, text or both. A drop of several files stands
// at its first file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/data/FolderItem.h"
#include "platform/data/String.h"

namespace platform {

class DragItem {
public:
    DragItem(std::vector<std::string> nativePaths, String text = {});

    bool FolderItemAvailable() const { return index_ < paths_.size(); }
    // The file of the current entry; call only when FolderItemAvailable.
    platform::FolderItem FolderItem() const;
    const std::string& NativePath() const { return paths_.at(index_); }
    bool TextAvailable() const { return hasText_; }
    const String& Text() const { return text_; }
    // Steps to the next file; false when there is none.
    bool NextItem();

private:
    std::vector<std::string> paths_;
    std::size_t index_ = 0;
    String text_;
    bool hasText_ = false;
};

} // namespace platform
