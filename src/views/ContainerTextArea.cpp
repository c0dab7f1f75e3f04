/*
 * Holds the text in one of two TextAreas: TextArea1h is shown when wrapping is off, and
 * TextArea1nh when it is on. DisplayTextarea moves the text between them when the mode is set.
 * Reads and commands go through ShownArea, so callers deal only with the visible area. Both areas'
 * events pass through thin wrappers into shared Area handlers, which ignore a hidden sender. The
 * container reports edits as TextChanged and dropped files as FileDropped.
 */
#include "views/ContainerTextArea.h"

#include <string>

#include "commands/FileTypes.h"
#include "layout/Streams.h"
#include "platform/data/DebugLog.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextArea.h"

namespace tarnex {

using platform::String;
using platform::TextArea;
namespace S = layout::streams::ContainerTextArea;

ContainerTextArea::ContainerTextArea() = default;
ContainerTextArea::~ContainerTextArea() = default;

const platform::PropertyTable& ContainerTextArea::ClassProperties() {
    using P = platform::Props<ContainerTextArea>;
    static const platform::PropertyTable table(
        &ContainerControl::ClassProperties(),
        {P::String("AllText", [](ContainerTextArea& o, const String& v) { o.AllText(v); })});
    return table;
}

void ContainerTextArea::_Layout() { ApplyOwnStream("ContainerTextArea", S::Own.view()); }

void ContainerTextArea::_CreateControls0() {
    // Both areas get the same set of handlers, and the shared Area methods tell them apart by the
    // sender.
    auto& h = CreateControl<TextArea>("TextArea1h", S::TextArea1h.view());
    h.AccessibleName("Text");
    h.TextChange.Attach(this, &ContainerTextArea::TextArea1h_TextChange);
    h.ContextualMenuAction.Attach(this, &ContainerTextArea::TextArea1h_ContextualMenuAction);
    h.ConstructContextualMenu.Attach(this, &ContainerTextArea::TextArea1h_ConstructContextualMenu);
    h.Open.Attach(this, &ContainerTextArea::TextArea1h_Open);
    h.DropObject.Attach(this, &ContainerTextArea::TextArea1h_DropObject);
    h.MouseEnter.Attach(this, &ContainerTextArea::TextArea1h_MouseEnter);

    auto& nh = CreateControl<TextArea>("TextArea1nh", S::TextArea1nh.view());
    nh.AccessibleName("Text, wrapped lines");
    nh.TextChange.Attach(this, &ContainerTextArea::TextArea1nh_TextChange);
    nh.ContextualMenuAction.Attach(this, &ContainerTextArea::TextArea1nh_ContextualMenuAction);
    nh.ConstructContextualMenu.Attach(this, &ContainerTextArea::TextArea1nh_ConstructContextualMenu);
    nh.Open.Attach(this, &ContainerTextArea::TextArea1nh_Open);
    nh.DropObject.Attach(this, &ContainerTextArea::TextArea1nh_DropObject);
    nh.MouseEnter.Attach(this, &ContainerTextArea::TextArea1nh_MouseEnter);
}

TextArea& ContainerTextArea::TextArea1h() const { return ControlAs<TextArea>("TextArea1h"); }
TextArea& ContainerTextArea::TextArea1nh() const { return ControlAs<TextArea>("TextArea1nh"); }

TextArea& ContainerTextArea::ShownArea() const {
    // Decided by TextArea1h alone: before the view opens both are hidden, and then it is TextArea1nh.
    return TextArea1h().Visible() ? TextArea1h() : TextArea1nh();
}

// Reads only the shown area and returns its text as UTF-8.
String ContainerTextArea::AllText() const {
    return ShownArea().Text().ConvertEncoding(platform::Encodings::UTF8());
}

void ContainerTextArea::AllText(const String& value) {
    // Converted once, before either area changes: when that fails, both keep their text.
    const String utf8 = value.ConvertEncoding(platform::Encodings::UTF8());
    // Both areas get the text, so it is there whichever one is visible.
    TextArea1h().Text(utf8);
    TextArea1nh().Text(utf8);
}

// These readers all go to the visible area only.
platform::TextArea::TextSize ContainerTextArea::TextLength() const { return ShownArea().TextLength(); }
std::uint64_t ContainerTextArea::TextByteLength() const { return ShownArea().TextByteLength(); }
void ContainerTextArea::ReadText(const platform::ByteSink& sink) const { ShownArea().ReadText(sink); }
std::string ContainerTextArea::TextHead(std::size_t n) const { return ShownArea().TextHead(n); }

void ContainerTextArea::DisplayTextarea(bool wrap) {
    TextArea& h = TextArea1h();
    TextArea& nh = TextArea1nh();
    // Both areas start one pixel in from the top-left corner and reach the container's right and
    // bottom edges.
    for (TextArea* area : {&h, &nh}) {
        area->Left(1);
        area->Top(1);
        area->Width(Width() - 1);
        area->Height(Height() - 1);
    }
    // The text moves from the area that is visible now to the other one, and the source is
    // emptied. Visibility is set only afterwards, from the wrap flag.
    if (h.Visible()) {
        nh.Text(h.Text());
        h.Text(String());
    } else {
        h.Text(nh.Text());
        nh.Text(String());
    }
    h.Visible(!wrap);
    nh.Visible(wrap);
    // The owner hears of the switch as a text change.
    TextChanged.Raise(*this);
}

// Compares addresses: true when the visible area is TextArea1nh.
bool ContainerTextArea::Wrapped() const { return &ShownArea() == &TextArea1nh(); }

// The text is converted to enc and handed to AllText, which stores it as UTF-8 in both areas.
void ContainerTextArea::SetEncoding(const platform::TextEncoding& enc) { AllText(AllText().ConvertEncoding(enc)); }

// The view opens unwrapped.
void ContainerTextArea::Event_Open() { DisplayTextarea(false); }

// ---------------------------------------------------------------- commands

void ContainerTextArea::SelectAllText() { ShownArea().SelectAll(); }

void ContainerTextArea::CopySelectedTextToClipboard() {
    TextArea& area = ShownArea();
    platform::Clipboard c;
    c.SetText(area.SelectedText());
    c.Close();
}

void ContainerTextArea::PasteTextFromClipboard() {
    TextArea& area = ShownArea();
    platform::Clipboard c;
    const String text = c.Text();
    // Whether the paste changes anything is judged before the selection is replaced. An empty
    // clipboard over an empty selection leaves the text as it was and raises no event.
    const bool changes = !text.IsEmpty() || !area.SelectedText().IsEmpty();
    area.SelectedText(text);
    c.Close();
    // The user's own edit: it reaches the area's handler like typed text, so the owner takes it into its data.
    if (changes)
        area.TextChange.Raise(area);
}

void ContainerTextArea::CutSelectedTextToClipboard() {
    TextArea& area = ShownArea();
    platform::Clipboard c;
    // The selection is read before it is cleared, and cutting an empty selection raises no event.
    const String text = area.SelectedText();
    area.SelectedText(String());
    c.SetText(text);
    c.Close();
    if (!text.IsEmpty())
        area.TextChange.Raise(area);
}

// Only the shown area is emptied, and no TextChange is raised from here.
void ContainerTextArea::ClearAllText() { ShownArea().Text(String()); }

void ContainerTextArea::HandleContextmenuClick(platform::MenuItem* item) {
    // A null item is ignored. The item's text chooses the command without regard to case, and any
    // other text, such as the separator, does nothing.
    if (!item)
        return;
    const String& text = item->Text();
    if (text.EqualsIgnoreCase(String::FromUtf8("Cut")))
        CutSelectedTextToClipboard();
    else if (text.EqualsIgnoreCase(String::FromUtf8("Copy")))
        CopySelectedTextToClipboard();
    else if (text.EqualsIgnoreCase(String::FromUtf8("Paste")))
        PasteTextFromClipboard();
    else if (text.EqualsIgnoreCase(String::FromUtf8("Select All")))
        SelectAllText();
}

// ---------------------------------------------------------------- handlers

void ContainerTextArea::AreaTextChange(TextArea& sender) {
    // Changes in a hidden area are not reported, so only the visible area drives TextChanged and
    // the cursor.
    if (!sender.Visible())
        return;
    // The owner hears of the edit first: the cursor can fail when memory is short.
    TextChanged.Raise(*this);
    sender.MouseCursor(platform::Cursor::IBeam);
}

bool ContainerTextArea::AreaContextualMenuAction(TextArea& sender, platform::MenuItem& hitItem) {
    // Returns false for a hidden area, and true once the item has been dispatched.
    if (!sender.Visible())
        return false;
    HandleContextmenuClick(&hitItem);
    return true;
}

bool ContainerTextArea::AreaConstructContextualMenu(TextArea& sender, platform::MenuItem& base) {
    // A hidden area adds no items, and the "-" entry is appended like the others.
    if (!sender.Visible())
        return false;
    for (const char* text : {"Cut", "Copy", "Paste", "-", "Select All"})
        base.Append(std::make_shared<platform::MenuItem>(std::string_view(text)));
    return true;
}

void ContainerTextArea::AreaOpen(TextArea& sender) {
    // Each area accepts dropped files of every registered type and raw data of all types.
    // RevokeDragDrop is then called, and its result is only logged.
    sender.AcceptFileDrop(FileTypeGroup::RegisteredAllFiles().ToString());
    sender.AcceptRawDataDrop(FileTypeGroup::AllTypesFilter());
    const std::int64_t result = sender.RevokeDragDrop();
    platform::DebugLog("RevokeDragDrop result: " + std::to_string(result));
}

void ContainerTextArea::AreaDropObject(TextArea& sender, platform::DragItem& obj) {
    // Drops on a hidden area, or of items that are not files, are ignored.
    if (!sender.Visible() || !obj.FolderItemAvailable())
        return;
    FileDropped.Raise(*this, obj.FolderItem());
}

// The I-beam cursor is set again each time the mouse enters an area.
void ContainerTextArea::AreaMouseEnter(TextArea& sender) { sender.MouseCursor(platform::Cursor::IBeam); }

// Each wrapper hands its event to the shared handler and drops the menu coordinates and the drop
// action.
void ContainerTextArea::TextArea1h_TextChange(TextArea& sender) { AreaTextChange(sender); }
bool ContainerTextArea::TextArea1h_ContextualMenuAction(TextArea& sender, platform::MenuItem& hitItem) {
    return AreaContextualMenuAction(sender, hitItem);
}
bool ContainerTextArea::TextArea1h_ConstructContextualMenu(TextArea& sender, platform::MenuItem& base,
                                                           std::int64_t, std::int64_t) {
    return AreaConstructContextualMenu(sender, base);
}
void ContainerTextArea::TextArea1h_Open(TextArea& sender) { AreaOpen(sender); }
void ContainerTextArea::TextArea1h_DropObject(TextArea& sender, platform::DragItem& obj, std::int64_t) {
    AreaDropObject(sender, obj);
}
void ContainerTextArea::TextArea1h_MouseEnter(TextArea& sender) { AreaMouseEnter(sender); }

// The same forwarding for TextArea1nh.
void ContainerTextArea::TextArea1nh_TextChange(TextArea& sender) { AreaTextChange(sender); }
bool ContainerTextArea::TextArea1nh_ContextualMenuAction(TextArea& sender, platform::MenuItem& hitItem) {
    return AreaContextualMenuAction(sender, hitItem);
}
bool ContainerTextArea::TextArea1nh_ConstructContextualMenu(TextArea& sender, platform::MenuItem& base,
                                                            std::int64_t, std::int64_t) {
    return AreaConstructContextualMenu(sender, base);
}
void ContainerTextArea::TextArea1nh_Open(TextArea& sender) { AreaOpen(sender); }
void ContainerTextArea::TextArea1nh_DropObject(TextArea& sender, platform::DragItem& obj, std::int64_t) {
    AreaDropObject(sender, obj);
}
void ContainerTextArea::TextArea1nh_MouseEnter(TextArea& sender) { AreaMouseEnter(sender); }

} // namespace tarnex
