// Menu items: the menu bar, its menus and items, drop-down menus of tool
// items and context menus are trees of MenuItem.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/String.h"
#include "platform/ui/Object.h"

class QAction;
class QMenu;

namespace platform {

// What the platform does with the focused text for an item that no window
// handles: the program says which of its items are these commands.
enum class EditCommand { None, Undo, Cut, Copy, Paste, SelectAll };

class MenuItem : public Object, public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem();
    explicit MenuItem(const String& text);
    explicit MenuItem(std::string_view text);
    MenuItem(const String& text, const String& tag);
    MenuItem(std::string_view text, std::string_view tag);
    ~MenuItem() override;

    const std::string& Name() const { return name_; }
    void Name(std::string_view name) { name_ = std::string(name); }
    const String& Text() const { return text_; }
    void Text(const String& text);
    void Text(std::string_view text) { Text(String::FromUtf8(text)); }
    // "-" makes the item a separator line.
    bool IsSeparator() const { return text_ == std::string_view("-"); }
    const String& Tag() const { return tag_; }
    void Tag(const String& tag) { tag_ = tag; }
    void Tag(std::string_view tag) { tag_ = String::FromUtf8(tag); }
    // Shortcut text such as "Ctrl+O" or "Ctrl+Shift+s"; letter case of the key does not matter.
    const String& CommandKey() const { return commandKey_; }
    void CommandKey(const String& key);
    void CommandKey(std::string_view key) { CommandKey(String::FromUtf8(key)); }
    bool AutoEnable() const { return autoEnable_; }
    void AutoEnable(bool value) { autoEnable_ = value; }
    bool Visible() const { return visible_; }
    void Visible(bool value);
    bool Enabled() const { return enabled_; }
    void Enabled(bool value);
    void Enable() { Enabled(true); }
    bool HasCheckMark() const { return checked_; }
    void HasCheckMark(bool value);
    EditCommand StandardEdit() const { return standardEdit_; }
    void StandardEdit(EditCommand command) { standardEdit_ = command; }

    // Children, in the order appended.
    void Append(std::shared_ptr<MenuItem> item);
    void AddMenu(std::shared_ptr<MenuItem> item) { Append(std::move(item)); }
    std::size_t Count() const { return children_.size(); }
    std::shared_ptr<MenuItem> Item(std::size_t index) const;
    // Direct child of that name (letter case ignored), or none.
    std::shared_ptr<MenuItem> Child(std::string_view name) const;
    // The item of that name at any depth below this one, or none.
    std::shared_ptr<MenuItem> _Lookup(std::string_view name) const;
    MenuItem* Parent() const { return parent_; }

    // What choosing the item does when no window handles it. Plain items do
    // nothing; QuitMenuItem quits the application.
    virtual void DefaultAction() {}

    // The item's Qt action, made on first use and kept in step with the item.
    QAction* Action();
    // A Qt menu of the children, made afresh on each call and owned by the caller.
    QMenu* BuildQMenu() const;
    // Marks the item and its children as entries of a menu bar: choosing one
    // (or typing its shortcut) goes to the active window's menu handler.
    void MarkMenuBarItem();

private:
    void Sync();

    std::string name_;
    String text_;
    String tag_;
    String commandKey_;
    bool autoEnable_ = true;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    EditCommand standardEdit_ = EditCommand::None;
    std::vector<std::shared_ptr<MenuItem>> children_;
    MenuItem* parent_ = nullptr;
    QAction* action_ = nullptr;
    bool menuBarItem_ = false;
};

// The item behind an action of a menu built by BuildQMenu, or none.
MenuItem* MenuItemOfAction(QAction* action);

// The application's quit command.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    void DefaultAction() override;
};

// A menu bar: its children are the menus.
class MenuBar : public MenuItem {
public:
    MenuBar() = default;
};

} // namespace platform
