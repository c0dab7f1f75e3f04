/*
 * Each picture accessor keeps its own static cache and asks the shared loader only while that
 * cache is empty, so a load that gives null is tried again on the next call. The loader is a
 * function-local static that SetPictureLoader swaps out.
 */
#include "commands/Pictures.h"

namespace tarnex {

namespace {
PictureLoader& Loader() {
    static PictureLoader loader = [](const std::vector<std::string>& names) {
        return platform::Picture::_OpenFilesFromApp(names);
    };
    return loader;
}

std::shared_ptr<platform::Picture> Cached(std::shared_ptr<platform::Picture>& cache, const char* fileName) {
    // A replaced loader only affects pictures not yet cached; those already loaded stay as they
    // are.
    if (!cache)
        cache = Loader()({fileName});
    return cache;
}
} // namespace

PictureLoader SetPictureLoader(PictureLoader loader) {
    // The current loader is moved out first so it can be returned, and callers can restore it
    // later.
    PictureLoader previous = std::move(Loader());
    Loader() = std::move(loader);
    return previous;
}

#define TARNEX_PICTURE(accessor, file)                 \
    std::shared_ptr<platform::Picture> accessor() {    \
        static std::shared_ptr<platform::Picture> cache; \
        return Cached(cache, file);                    \
    }

TARNEX_PICTURE(picWordWrap, "word_wrap.png")
TARNEX_PICTURE(picUndo, "undo.png")
TARNEX_PICTURE(picCellClear, "cell_clear.png")
TARNEX_PICTURE(picLogo, "logo.png")
TARNEX_PICTURE(picControlPowerBlue, "control_power_blue.png")
TARNEX_PICTURE(picFolderBlue, "folder_blue.png")
TARNEX_PICTURE(picFileSaveAs, "file_save_as.png")
TARNEX_PICTURE(picEncode, "encode.png")
TARNEX_PICTURE(picDecode, "decode.png")
TARNEX_PICTURE(picInfoRhombus, "info_rhombus.png")
TARNEX_PICTURE(picSizeGrip, "size_grip.png")
TARNEX_PICTURE(picHash, "hash.png")

#undef TARNEX_PICTURE

} // namespace tarnex
