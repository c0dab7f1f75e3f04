/*
 * Builds the toolbar from the kItems table. The constructor walks the rows in order, creates a
 * button for each, and stores it in the Toolbar1 member the row names. It then sets the button's
 * name, caption, enabled state, style and help text, gives it an icon when the row has an
 * accessor, and appends it, so table order is the order on screen.
 */
#include "commands/Toolbar1.h"

#include <cstdint>

#include "commands/Pictures.h"

namespace tarnex {

namespace {

using Styles = platform::ToolButton::Styles;
using PictureAccessor = std::shared_ptr<platform::Picture> (*)();

struct ItemDefinition {
    // A pointer to member lets one loop fill a different Toolbar1 field for each row.
    std::shared_ptr<platform::ToolButton> Toolbar1::*member;
    const char* name;
    const char* caption;
    // Save, Encode, Decode, Hash and Undo start disabled; every other row starts enabled.
    bool enabled;
    // Holds a Styles value such as PushButton, Separator, Space, FlexibleSpace, DropDownMenu or
    // ToggleButton, passed unchanged to Style.
    std::int64_t style;
    const char* helpTag;
    PictureAccessor icon; // none for separators and spaces
};

// Left to right. The separators' and spaces' numbers do not follow their order.
const ItemDefinition kItems[] = {
    {&Toolbar1::tbQuit, "tbQuit", "Quit", true, Styles::PushButton, "Close the application.", &picControlPowerBlue},
    {&Toolbar1::ToolItem1, "ToolItem1", "Untitled", true, Styles::Separator, "", nullptr},
    {&Toolbar1::ToolItem4, "ToolItem4", "Untitled", true, Styles::Space, "", nullptr},
    {&Toolbar1::tbOpenFile, "tbOpenFile", "Open ...", true, Styles::PushButton, "Select file to load",
     &picFolderBlue},
    {&Toolbar1::tbSaveFile, "tbSaveFile", "Save ...", false, Styles::PushButton, "Save current data to file.",
     &picFileSaveAs},
    {&Toolbar1::ToolItem8, "ToolItem8", "Untitled", true, Styles::Separator, "", nullptr},
    {&Toolbar1::ToolItem5, "ToolItem5", "Untitled", true, Styles::Space, "", nullptr},
    {&Toolbar1::tbEncode, "tbEncode", "Encode", false, Styles::DropDownMenu,
     "Encode current data using the selected encoder (default: base64).", &picEncode},
    {&Toolbar1::tbDecode, "tbDecode", "Decode", false, Styles::DropDownMenu,
     "Decode current text using the selected decoder to its original representation (default: base64).",
     &picDecode},
    {&Toolbar1::tbHash, "tbHash", "Hash", false, Styles::DropDownMenu,
     "Generate hash value for loaded/entered data (default: MD5).", &picHash},
    {&Toolbar1::ToolItem7, "ToolItem7", "Untitled", true, Styles::Space, "", nullptr},
    {&Toolbar1::ToolItem3, "ToolItem3", "Untitled", true, Styles::Separator, "", nullptr},
    {&Toolbar1::tbUndo, "tbUndo", "Undo", false, Styles::PushButton, "", &picUndo},
    {&Toolbar1::tbClear, "tbClear", "Clear", true, Styles::PushButton, "Clear all text and internal buffers.",
     &picCellClear},
    {&Toolbar1::tbWrapText, "tbWrapText", "Wrap", true, Styles::ToggleButton, "Warp lines on window border.",
     &picWordWrap},
    {&Toolbar1::ToolItem6, "ToolItem6", "Untitled", true, Styles::FlexibleSpace, "", nullptr},
    {&Toolbar1::ToolItem2, "ToolItem2", "Untitled", true, Styles::Separator, "", nullptr},
    {&Toolbar1::tbAbout, "tbAbout", "About", true, Styles::PushButton, "About this application", &picInfoRhombus},
};

} // namespace

Toolbar1::Toolbar1() {
    for (const ItemDefinition& def : kItems) {
        auto item = std::make_shared<platform::ToolButton>();
        // The member and the toolbar then share the same button, so later changes through the
        // member show on the appended item.
        this->*def.member = item;
        item->Name(def.name);
        item->Caption(def.caption);
        item->Enabled(def.enabled);
        item->Style(def.style);
        item->HelpTag(def.helpTag);
        // Calling the accessor here loads each icon when the toolbar is built, unless it is
        // already cached; rows without an accessor get no icon.
        if (def.icon)
            item->Icon(def.icon());
        Append(item);
    }
}

Toolbar1::~Toolbar1() = default;

} // namespace tarnex
