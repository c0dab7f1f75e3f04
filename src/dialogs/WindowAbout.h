// The about box: logo, name, the maker's notice, the version and what the
// program does. Fills in its version line when it opens.
#pragma once

#include "platform/ui/Window.h"

namespace platform {
class ImageWell;
class Label;
class PushButton;
} // namespace platform

namespace tarnex {

class WindowAbout : public platform::Window {
public:
    WindowAbout();
    ~WindowAbout() override;

    void PushButton1_Action(platform::PushButton& sender);

    platform::ImageWell& ImageWell1() const;
    platform::PushButton& PushButton1() const;
    platform::Label& Label1() const;
    platform::Label& Label2() const;
    platform::Label& lbAppVersion() const;
    platform::Label& lbInfo() const;

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void Event_Open() override;
};

} // namespace tarnex
