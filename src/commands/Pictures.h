// The program's twelve pictures, each loaded by file name from the pictures
// that ship beside the program on first use and kept; a load that gives
// nothing is tried again on the next call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Picture.h"

namespace tarnex {

std::shared_ptr<platform::Picture> picWordWrap();         // "word_wrap.png"
std::shared_ptr<platform::Picture> picUndo();             // "undo.png"
std::shared_ptr<platform::Picture> picCellClear();        // "cell_clear.png"
std::shared_ptr<platform::Picture> picLogo();             // "logo.png"
std::shared_ptr<platform::Picture> picControlPowerBlue(); // "control_power_blue.png"
std::shared_ptr<platform::Picture> picFolderBlue();       // "folder_blue.png"
std::shared_ptr<platform::Picture> picFileSaveAs();       // "file_save_as.png"
std::shared_ptr<platform::Picture> picEncode();           // "encode.png"
std::shared_ptr<platform::Picture> picDecode();           // "decode.png"
std::shared_ptr<platform::Picture> picInfoRhombus();      // "info_rhombus.png"
std::shared_ptr<platform::Picture> picSizeGrip();         // "size_grip.png"
std::shared_ptr<platform::Picture> picHash();             // "hash.png"

// The loader the accessors ask (platform::Picture::_OpenFilesFromApp unless
// replaced); tests put a counting one in its place. Returns the one before.
using PictureLoader = std::function<std::shared_ptr<platform::Picture>(const std::vector<std::string>& fileNames)>;
PictureLoader SetPictureLoader(PictureLoader loader);

} // namespace tarnex
