// A small demonstration form: a window with a toolbar, a text area, a label
// and a button, each built from its stream.
#pragma once

#include "platform/ui/Ui.h"

namespace uitest {

class DemoWindow : public platform::Window {
public:
    platform::Toolbar& Toolbar11() const { return ControlAs<platform::Toolbar>("Toolbar11"); }
    platform::TextArea& taNotes() const { return ControlAs<platform::TextArea>("taNotes"); }
    platform::Label& lbCount() const { return ControlAs<platform::Label>("lbCount"); }
    platform::PushButton& btnClear() const { return ControlAs<platform::PushButton>("btnClear"); }

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void Event_Open() override;

private:
    void taNotes_TextChange(platform::TextArea& sender);
    void btnClear_Action(platform::PushButton& sender);
    void Toolbar11_Action(platform::Toolbar& sender, platform::ToolItem& item);
    void ShowCount();
};

} // namespace uitest
