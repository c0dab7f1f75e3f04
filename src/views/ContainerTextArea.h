// The text view: two text areas, one that scrolls sideways (TextArea1h) and
// one whose lines wrap (TextArea1nh), of which one shows at a time once the
// view has opened. The view keeps no text of its own and reports to its
// owner only through TextChanged and FileDropped.
#pragma once

#include <cstdint>

#include "platform/data/FolderItem.h"
#include "platform/data/String.h"
#include "platform/data/TextEncoding.h"
#include "platform/ui/Event.h"
#include "platform/ui/ContainerControl.h"
#include "platform/ui/TextArea.h"

namespace platform {
class DragItem;
class MenuItem;
class TextArea;
} // namespace platform

namespace tarnex {

class ContainerTextArea : public platform::ContainerControl {
public:
    ContainerTextArea();
    ~ContainerTextArea() override;

    static const platform::PropertyTable& ClassProperties();
    const platform::PropertyTable& Properties() const override { return ClassProperties(); }

    // The shown area's text as UTF-8.
    platform::String AllText() const;
    // Puts the text into both areas, whichever shows.
    void AllText(const platform::String& value);

    // The shown area's text without a copy of it: its sizes, its UTF-8 bytes
    // piece by piece, its first bytes.
    platform::TextArea::TextSize TextLength() const;
    std::uint64_t TextByteLength() const;
    void ReadText(const platform::ByteSink& sink) const;
    std::string TextHead(std::size_t n) const;

    // Shows the wrapping area (true) or the sideways-scrolling one (false),
    // moving the text into it; raises TextChanged.
    void DisplayTextarea(bool wrap);
    // True while the wrapping area shows.
    bool Wrapped() const;
    // Converts the shown text into `enc`; both areas receive the result.
    void SetEncoding(const platform::TextEncoding& enc);

    // Commands on the shown area.
    void SelectAllText();
    void CopySelectedTextToClipboard();
    void PasteTextFromClipboard();
    void CutSelectedTextToClipboard();
    void ClearAllText();
    // Runs the command that the chosen context-menu item names; none does nothing.
    void HandleContextmenuClick(platform::MenuItem* item);

    // Handlers of the areas' events; each acts on the area that raised it.
    void TextArea1h_TextChange(platform::TextArea& sender);
    bool TextArea1h_ContextualMenuAction(platform::TextArea& sender, platform::MenuItem& hitItem);
    bool TextArea1h_ConstructContextualMenu(platform::TextArea& sender, platform::MenuItem& base, std::int64_t x,
                                            std::int64_t y);
    void TextArea1h_Open(platform::TextArea& sender);
    void TextArea1h_DropObject(platform::TextArea& sender, platform::DragItem& obj, std::int64_t action);
    void TextArea1h_MouseEnter(platform::TextArea& sender);
    void TextArea1nh_TextChange(platform::TextArea& sender);
    bool TextArea1nh_ContextualMenuAction(platform::TextArea& sender, platform::MenuItem& hitItem);
    bool TextArea1nh_ConstructContextualMenu(platform::TextArea& sender, platform::MenuItem& base, std::int64_t x,
                                             std::int64_t y);
    void TextArea1nh_Open(platform::TextArea& sender);
    void TextArea1nh_DropObject(platform::TextArea& sender, platform::DragItem& obj, std::int64_t action);
    void TextArea1nh_MouseEnter(platform::TextArea& sender);

    // The view's own events.
    platform::Event<void(ContainerTextArea&)> TextChanged;
    platform::Event<void(ContainerTextArea&, const platform::FolderItem& f)> FileDropped;

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void Event_Open() override;

private:
    platform::TextArea& TextArea1h() const;
    platform::TextArea& TextArea1nh() const;
    // TextArea1h when its own Visible is set, else TextArea1nh.
    platform::TextArea& ShownArea() const;

    // The bodies that both areas' handlers share.
    void AreaTextChange(platform::TextArea& sender);
    bool AreaContextualMenuAction(platform::TextArea& sender, platform::MenuItem& hitItem);
    bool AreaConstructContextualMenu(platform::TextArea& sender, platform::MenuItem& base);
    void AreaOpen(platform::TextArea& sender);
    void AreaDropObject(platform::TextArea& sender, platform::DragItem& obj);
    void AreaMouseEnter(platform::TextArea& sender);
};

} // namespace tarnex
