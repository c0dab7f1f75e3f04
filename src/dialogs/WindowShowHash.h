// The modal dialog that shows a digest: the value centred in a read-only,
// selectable text area, and an OK button.
#pragma once

#include "platform/data/String.h"
#include "platform/ui/Window.h"

namespace platform {
class Label;
class PushButton;
class TextArea;
} // namespace platform

namespace tarnex {

class WindowShowHash : public platform::Window {
public:
    WindowShowHash();
    ~WindowShowHash() override;

    // Shows `value` and the dialog modally within `parent`; returns when it has closed.
    void ShowModalWithin(platform::Window& parent, const platform::String& value);
    using platform::Window::ShowModalWithin;

    void btnOk_Action(platform::PushButton& sender);

    platform::Label& lbTitle() const;
    platform::TextArea& tbHashValue() const;
    platform::PushButton& btnOk() const;

protected:
    void _Layout() override;
    void _CreateControls0() override;
};

} // namespace tarnex
