/*
 * Builds the menu bar from tables. Each Untitled method passes a menu entry and its items to
 * BuildMenu, which adds the menu to the bar and then adds each item under the menu it looks up
 * again by name. The one bar comes from Instance, a heap object that is never deleted.
 */
#include "commands/MenuBar1.h"

#include <optional>

namespace tarnex {

namespace {

struct MenuEntry {
    const char* name;
    const char* text;
    // With nullopt, CommandKey is never called; an empty string still sets an empty key.
    std::optional<const char*> commandKey; // none: left alone (the separators)
    bool quits = false;
    platform::EditCommand edit = platform::EditCommand::None; // run on the focused text
};

// Appends a menu to the bar, then its items, each found again by the menu's name.
void BuildMenu(platform::MenuBar& bar, const MenuEntry& menuDef, std::initializer_list<MenuEntry> items) {
    auto menu = std::make_shared<platform::MenuItem>();
    menu->Name(menuDef.name);
    menu->AutoEnable(true);
    menu->Text(menuDef.text);
    menu->Visible(true);
    menu->CommandKey("");
    bar.AddMenu(menu);

    for (const MenuEntry& def : items) {
        std::shared_ptr<platform::MenuItem> item =
            def.quits ? std::make_shared<platform::QuitMenuItem>() : std::make_shared<platform::MenuItem>();
        item->Name(def.name);
        item->AutoEnable(true);
        item->Text(def.text);
        item->Visible(true);
        item->StandardEdit(def.edit);
        if (def.commandKey)
            item->CommandKey(*def.commandKey);
        // The lookup by name only finds the menu because it was added to the bar above, before any
        // of its items.
        bar.Child(menuDef.name)->AddMenu(item);
    }
}

} // namespace

MenuBar1::MenuBar1() {
    Untitled0();
    Untitled1();
}

MenuBar1::~MenuBar1() = default;

std::shared_ptr<MenuBar1> MenuBar1::Instance() {
    // Never destroyed: it outlives every window, and the program ends with it in place.
    static auto* const instance = new std::shared_ptr<MenuBar1>(std::make_shared<MenuBar1>());
    return *instance;
}

void MenuBar1::Untitled0() {
    BuildMenu(*this, {"FileMenu", "&File", ""},
              {
                  {"mnuFileOpen", "Open ...", "Ctrl+O"},
                  {"mnuSaveAs", "Save As ...", "Ctrl+Shift+s"},
                  {"FileQuit", "&Quit", "Ctrl+q", true},
              });
}

// EditClear keeps EditCommand::None and an empty key, unlike the other edit items; the two "-"
// entries have no command key set.
void MenuBar1::Untitled1() {
    BuildMenu(*this, {"EditMenu", "&Edit", ""},
              {
                  {"EditUndo", "&Undo", "Ctrl+Z", false, platform::EditCommand::Undo},
                  {"EditSeparator1", "-", std::nullopt},
                  {"EditCut", "Cu&t", "Ctrl+X", false, platform::EditCommand::Cut},
                  {"EditCopy", "&Copy", "Ctrl+C", false, platform::EditCommand::Copy},
                  {"EditPaste", "&Paste", "Ctrl+V", false, platform::EditCommand::Paste},
                  {"EditClear", "&Delete", ""},
                  {"EditSeparator2", "-", std::nullopt},
                  {"EditSelectAll", "Select &All", "Ctrl+A", false, platform::EditCommand::SelectAll},
              });
}

} // namespace tarnex
