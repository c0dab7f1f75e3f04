/*
 * A status bar built from labels, separators and a canvas. Setters write straight into the labels,
 * and the canvas paints the size-grip picture. The encoding label's context menu lets the user
 * pick an encoding name, which is shown in the label and raised as TextEncodingChanged.
 */
#include "views/ContainerFooter.h"

#include "commands/Pictures.h"
#include "layout/Streams.h"
#include "platform/data/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picture.h"

namespace tarnex {

using platform::String;
namespace S = layout::streams::ContainerFooter;

ContainerFooter::ContainerFooter() = default;
ContainerFooter::~ContainerFooter() = default;

// Lets StatusText, BufferBytes and EncodingText be set by name on top of ContainerControl's
// properties.
const platform::PropertyTable& ContainerFooter::ClassProperties() {
    using P = platform::Props<ContainerFooter>;
    static const platform::PropertyTable table(
        &ContainerControl::ClassProperties(),
        {P::String("StatusText", [](ContainerFooter& o, const String& v) { o.StatusText(v); }),
         P::Integer("BufferBytes", [](ContainerFooter& o, std::int64_t v) { o.BufferBytes(v); }),
         P::String("EncodingText", [](ContainerFooter& o, const String& v) { o.EncodingText(v); })});
    return table;
}

void ContainerFooter::_Layout() { ApplyOwnStream("ContainerFooter", S::Own.view()); }

void ContainerFooter::_CreateControls0() {
    CreateControl<platform::Label>("lbStatusText", S::lbStatusText.view());
    CreateControl<platform::Label>("lbBytes", S::lbBytes.view());
    // Handlers are attached as each control is created from its layout stream, so painting and the
    // encoding menu need this to have run.
    auto& grip = CreateControl<platform::Canvas>("cnGripImage", S::cnGripImage.view());
    grip.Paint.Attach(this, &ContainerFooter::cnGripImage_Paint);
    CreateControl<platform::Separator>("Separator1", S::Separator1.view());
    CreateControl<platform::Separator>("Separator2", S::Separator2.view());
    auto& encoding = CreateControl<platform::Label>("lbEncoding", S::lbEncoding.view());
    // Right-clicking the encoding label builds the menu, and choosing an item runs the action
    // handler.
    encoding.ConstructContextualMenu.Attach(this, &ContainerFooter::lbEncoding_ConstructContextualMenu);
    encoding.ContextualMenuAction.Attach(this, &ContainerFooter::lbEncoding_ContextualMenuAction);
}

platform::Label& ContainerFooter::lbStatusText() const { return ControlAs<platform::Label>("lbStatusText"); }
platform::Label& ContainerFooter::lbBytes() const { return ControlAs<platform::Label>("lbBytes"); }
platform::Canvas& ContainerFooter::cnGripImage() const { return ControlAs<platform::Canvas>("cnGripImage"); }
platform::Separator& ContainerFooter::Separator1() const { return ControlAs<platform::Separator>("Separator1"); }
platform::Separator& ContainerFooter::Separator2() const { return ControlAs<platform::Separator>("Separator2"); }
platform::Label& ContainerFooter::lbEncoding() const { return ControlAs<platform::Label>("lbEncoding"); }

String ContainerFooter::StatusText() const { return lbStatusText().Text(); }
void ContainerFooter::StatusText(const String& value) { lbStatusText().Text(value); }

// The label gets only the formatted text, so the number cannot be read back.
void ContainerFooter::BufferBytes(std::int64_t value) {
    lbBytes().Text(platform::ByteCountText(value));
}

String ContainerFooter::EncodingText() const { return lbEncoding().Text(); }
void ContainerFooter::EncodingText(const String& value) { lbEncoding().Text(value); }

void ContainerFooter::cnGripImage_Paint(platform::Canvas& sender, platform::Graphics& g,
                                        const std::vector<platform::Rect>&) {
    const std::shared_ptr<platform::Picture> grip = picSizeGrip();
    // Without a picture nothing is painted.
    if (!grip)
        return;
    // Bottom-right corner on the canvas's bottom-right corner.
    g.DrawPicture(*grip, sender.Width() - grip->Width(), sender.Height() - grip->Height());
}

bool ContainerFooter::lbEncoding_ConstructContextualMenu(platform::Label&, platform::MenuItem& base, std::int64_t,
                                                         std::int64_t) {
    // The same four encoding names are appended each time the menu is built.
    for (const char* name : {"UTF8", "UTF16", "ASCII", "Ansi"})
        base.Append(std::make_shared<platform::MenuItem>(std::string_view(name)));
    return false;
}

bool ContainerFooter::lbEncoding_ContextualMenuAction(platform::Label& sender, platform::MenuItem& hitItem) {
    // The label is updated before the event, so a handler that reads EncodingText sees the new
    // name.
    sender.Text(hitItem.Text());
    TextEncodingChanged.Raise(*this, hitItem.Text());
    return true;
}

} // namespace tarnex
