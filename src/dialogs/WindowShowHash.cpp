/*
 * Shows a digest in a modal dialog built from the WindowShowHash layout streams: a title label, a
 * text area and an OK button. ShowModalWithin prepares and fills the text area before it calls the
 * base window's modal show, so the value is in place when the dialog appears. The OK handler
 * closes the window.
 */
#include "dialogs/WindowShowHash.h"

#include "layout/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextArea.h"

namespace tarnex {

namespace S = layout::streams::WindowShowHash;

WindowShowHash::WindowShowHash() = default;
WindowShowHash::~WindowShowHash() = default;

void WindowShowHash::_Layout() { ApplyOwnStream("WindowShowHash", S::Own.view()); }

void WindowShowHash::_CreateControls0() {
    CreateControl<platform::Label>("lbTitle", S::lbTitle.view());
    CreateControl<platform::TextArea>("tbHashValue", S::tbHashValue.view());
    auto& ok = CreateControl<platform::PushButton>("btnOk", S::btnOk.view());
    ok.Action.Attach(this, &WindowShowHash::btnOk_Action);
}

platform::Label& WindowShowHash::lbTitle() const { return ControlAs<platform::Label>("lbTitle"); }
platform::TextArea& WindowShowHash::tbHashValue() const { return ControlAs<platform::TextArea>("tbHashValue"); }
platform::PushButton& WindowShowHash::btnOk() const { return ControlAs<platform::PushButton>("btnOk"); }

void WindowShowHash::ShowModalWithin(platform::Window& parent, const platform::String& value) {
    platform::TextArea& area = tbHashValue();
    // In dark mode the stream's near-white 0xFFFEFE background is swapped for the platform fill
    // colour.
    if (platform::IsDarkMode())
        area.BackColor(platform::FillColor());
    // Clears any earlier value first, so that the inserted value is the area's only text.
    area.Text(platform::String());
    // Sets the line height to 1.3 times the font size. With the stream's 14.0 this gives 18.2.
    area.LineHeight(area.FontSize() * 1.3);
    // Centred paragraph at the caret, so the value inserted next takes it.
    area.SelAlignment(platform::TextControl::kAlignCenter);
    area.SelectedText(value);
    platform::Window::ShowModalWithin(parent);
}

void WindowShowHash::btnOk_Action(platform::PushButton&) { Close(); }

} // namespace tarnex
