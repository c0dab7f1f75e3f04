/*
 * Builds a demo window with a toolbar, a notes text area, a byte-count label and a Clear button,
 * and keeps the label in step with the notes. Each control's properties come from a constant
 * stream that is handed to the control when it is created. `_CreateControls0` creates the
 * controls, then attaches the handlers. Opening the window, editing the notes and clicking Clear
 * all call `ShowCount`, which reads the notes' text size. The Wrap toggle on the toolbar switches
 * the notes' horizontal scrollbar.
 */
#include "ui/DemoForm.h"

#include "layout/StreamEncoder.h"

namespace uitest {

namespace L = tarnex::layout;
using namespace platform;

namespace {
// Window properties, read by `_Layout` under the name "DemoWindow".
constexpr auto kWindow = L::Stream(
    L::Int("Width", 520), L::Int("Height", 300), L::Int("MinimumWidth", 360), L::Int("MinimumHeight", 200),
    L::Int("MaximumWidth", 32000), L::Int("MaximumHeight", 32000), L::EnumInt("Type", 0),
    L::Str("Title", "Tarnex demo"), L::Bool("HasCloseButton", true), L::Bool("HasMaximizeButton", true),
    L::Bool("HasMinimizeButton", true), L::Bool("Resizeable", true), L::EnumInt("DefaultLocation", 2),
    L::Bool("Visible", true), L::Bool("HasBackgroundColor", false), L::Bool("MenuBarVisible", true));
constexpr auto kToolbar = L::Stream(L::Str("Name", "Toolbar11"), L::Int("Index", -2147483648LL),
                                    L::Bool("Visible", true), L::Bool("Enabled", true), L::Str("InitialParent", ""),
                                    L::Int("TabPanelIndex", 0));
// The notes area is locked on all four sides, so it stretches with the window; the label and
// button below are locked to the bottom instead.
constexpr auto kNotes = L::Stream(
    L::Str("Name", "taNotes"), L::Int("Left", 1), L::Int("Top", 1), L::Int("Width", 519), L::Int("Height", 258),
    L::Bool("LockLeft", true), L::Bool("LockTop", true), L::Bool("LockRight", true), L::Bool("LockBottom", true),
    L::Int("TabIndex", 0), L::Bool("TabStop", true), L::Color("BackgroundColor", 0xFFFFFF),
    L::Bool("HasBorder", false), L::Bool("Multiline", true), L::Bool("HasHorizontalScrollbar", true),
    L::Bool("HasVerticalScrollbar", true), L::Color("TextColor", 0x000000), L::Str("FontName", "Consolas"),
    L::Single("FontSize", 12), L::Str("Text", "Type here.\r\nEvery change updates the count below."),
    L::Bool("ReadOnly", false));
// "Text" starts empty, so the label shows nothing until `ShowCount` runs on open.
constexpr auto kCount = L::Stream(
    L::Str("Name", "lbCount"), L::Int("Left", 9), L::Int("Top", 268), L::Int("Width", 380), L::Int("Height", 23),
    L::Bool("LockLeft", true), L::Bool("LockTop", false), L::Bool("LockRight", true), L::Bool("LockBottom", true),
    L::Bool("Multiline", false), L::Color("TextColor", 0x606060), L::Str("Text", ""), L::Str("FontName", "System"),
    L::Single("FontSize", 0));
constexpr auto kClear = L::Stream(
    L::Str("Name", "btnClear"), L::Int("Left", 420), L::Int("Top", 266), L::Int("Width", 90), L::Int("Height", 26),
    L::Bool("LockLeft", false), L::Bool("LockTop", false), L::Bool("LockRight", true), L::Bool("LockBottom", true),
    L::Str("Caption", "Clear"), L::Bool("Default", false), L::Str("FontName", "System"), L::Single("FontSize", 0));

// Builds one toolbar button; passing a null `picture` skips the icon, as the separator and
// flexible-space items do.
std::shared_ptr<ToolButton> Item(const char* name, const char* caption, std::int64_t style, const char* help,
                                 const char* picture) {
    auto item = std::make_shared<ToolButton>();
    item->Name(name);
    item->Caption(caption);
    item->Style(style);
    item->HelpTag(help);
    if (picture)
        item->Icon(Picture::_OpenFilesFromApp({picture}));
    return item;
}
} // namespace

void DemoWindow::_Layout() { ApplyOwnStream("DemoWindow", kWindow.view()); }

void DemoWindow::_CreateControls0() {
    // Each `CreateControl` call comes before the matching accessor (`Toolbar11()`, `taNotes()`,
    // `btnClear()`) and its handler attachment.
    auto& toolbar = CreateControl<Toolbar>("Toolbar11", kToolbar.view());
    using S = ToolButton::Styles;
    toolbar.Append(Item("tbOpenFile", "Open ...", S::PushButton, "Select file to load", "folder_blue.png"));
    toolbar.Append(Item("ToolItem1", "Untitled", S::Separator, "", nullptr));
    // Kept in a variable so the drop-down menu can be set on it after the items are appended.
    auto encode = Item("tbEncode", "Encode", S::DropDownMenu, "Encode current data.", "encode.png");
    toolbar.Append(encode);
    toolbar.Append(Item("tbWrapText", "Wrap", S::ToggleButton, "Wrap lines.", "word_wrap.png"));
    toolbar.Append(Item("ToolItem6", "Untitled", S::FlexibleSpace, "", nullptr));
    toolbar.Append(Item("tbAbout", "About", S::PushButton, "About this application", "info_rhombus.png"));
    auto menu = std::make_shared<MenuItem>();
    menu->Append(std::make_shared<MenuItem>("to BASE64", "to_base64"));
    menu->Append(std::make_shared<MenuItem>("to HEX", "to_hex"));
    encode->DropDownMenu(menu);
    Toolbar11().Action.Attach(this, &DemoWindow::Toolbar11_Action);

    CreateControl<TextArea>("taNotes", kNotes.view());
    taNotes().TextChange.Attach(this, &DemoWindow::taNotes_TextChange);
    CreateControl<Label>("lbCount", kCount.view());
    CreateControl<PushButton>("btnClear", kClear.view());
    btnClear().Action.Attach(this, &DemoWindow::btnClear_Action);
}

void DemoWindow::Event_Open() { ShowCount(); }

void DemoWindow::taNotes_TextChange(TextArea&) { ShowCount(); }

void DemoWindow::btnClear_Action(PushButton&) {
    taNotes().Text("");
    ShowCount();
}

// Only the Wrap toggle is handled here: when it is pushed the horizontal scrollbar is hidden, and
// when it is released the scrollbar is shown again. Clicks on other items do nothing.
void DemoWindow::Toolbar11_Action(Toolbar&, ToolItem& item) {
    if (item.Name() == "tbWrapText")
        taNotes().HasHorizontalScrollbar(!static_cast<ToolButton&>(item).Pushed());
}

// Uses the text's size, not a character count, and chooses the singular only for exactly one. For
// example, "a" gives "1 byte" and an empty text gives "0 bytes".
void DemoWindow::ShowCount() {
    const std::size_t bytes = taNotes().Text().Size();
    lbCount().Text(std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"));
}

} // namespace uitest
