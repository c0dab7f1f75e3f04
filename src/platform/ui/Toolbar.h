// A window's toolbar and its items. The window places the toolbar itself;
// items show in the order appended with caption, icon and help text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/String.h"
#include "platform/ui/Control.h"
#include "platform/ui/Picture.h"

class QAction;
class QToolButton;
class QWidget;

namespace platform {

class MenuItem;
class Toolbar;

class ToolItem : public Object {
public:
    ToolItem();
    ~ToolItem() override;

    const std::string& Name() const { return name_; }
    void Name(std::string_view name) { name_ = std::string(name); }
    const String& Caption() const { return caption_; }
    void Caption(const String& caption);
    void Caption(std::string_view caption) { Caption(String::FromUtf8(caption)); }
    bool Enabled() const { return enabled_; }
    void Enabled(bool value);
    // Help text shown as the tooltip; empty gives none.
    const String& HelpTag() const { return helpTag_; }
    void HelpTag(const String& text);
    void HelpTag(std::string_view text) { HelpTag(String::FromUtf8(text)); }
    std::shared_ptr<Picture> Icon() const { return icon_; }
    void Icon(std::shared_ptr<Picture> picture);
    const String& Tag() const { return tag_; }
    void Tag(const String& tag) { tag_ = tag; }

    // The toolbar the item was appended to, or none.
    Toolbar* Parent() const { return toolbar_; }
    // The item's Qt action once appended (tests click it as the user would).
    QAction* QtAction() const { return action_; }

protected:
    virtual void Sync();

    friend class Toolbar;
    Toolbar* toolbar_ = nullptr;
    QAction* action_ = nullptr;  // made when the item is appended
    QWidget* widget_ = nullptr;  // the item's own widget, if it has one

private:
    std::string name_;
    String caption_;
    String helpTag_;
    String tag_;
    bool enabled_ = true;
    std::shared_ptr<Picture> icon_;
};

class ToolButton : public ToolItem {
public:
    // The values of Style.
    struct Styles {
        static constexpr std::int64_t PushButton = 0;
        static constexpr std::int64_t Separator = 1;
        static constexpr std::int64_t ToggleButton = 2;
        static constexpr std::int64_t DropDownMenu = 3;
        static constexpr std::int64_t Space = 5;
        static constexpr std::int64_t FlexibleSpace = 6;
    };

    ToolButton();
    ~ToolButton() override;

    // Set before the item is appended.
    std::int64_t Style() const { return style_; }
    void Style(std::int64_t style) { style_ = style; }
    // The pressed state of a toggle button; a click flips it before Action.
    bool Pushed() const { return pushed_; }
    void Pushed(bool value);
    // The menu of a drop-down button: its children are the entries.
    std::shared_ptr<MenuItem> DropDownMenu() const { return dropDownMenu_; }
    void DropDownMenu(std::shared_ptr<MenuItem> menu);

protected:
    void Sync() override;

private:
    friend class Toolbar;
    // Gives the button a menu that is filled from DropDownMenu each time it opens.
    void AttachDropDownMenu(QToolButton* button);
    void RaiseDropDownChoice(QAction* action);
    std::int64_t style_ = Styles::PushButton;
    bool pushed_ = false;
    std::shared_ptr<MenuItem> dropDownMenu_;
};

class Toolbar : public Control {
public:
    Toolbar();
    ~Toolbar() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    void Append(std::shared_ptr<ToolItem> item);
    std::size_t Count() const { return items_.size(); }
    std::shared_ptr<ToolItem> Item(std::size_t index) const;

    // A click on an item (a toggle has flipped Pushed first; a drop-down button's own part too).
    Event<void(Toolbar&, ToolItem& item)> Action;
    // An entry chosen from a drop-down button's menu.
    Event<void(Toolbar&, ToolItem& item, MenuItem& chosen)> DropDownMenuAction;

private:
    friend class ToolButton;
    std::vector<std::shared_ptr<ToolItem>> items_;
};

} // namespace platform
