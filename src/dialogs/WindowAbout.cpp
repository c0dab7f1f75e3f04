/*
 * Builds the about box from the WindowAbout layout streams. _Layout applies the window's own
 * stream, and _CreateControls0 creates the six controls under string keys that the accessors later
 * pass to ControlAs, so each key must be spelled the same in both places. Event_Open fills in the
 * version line from the running application, and the OK button's handler closes the window.
 */
#include "dialogs/WindowAbout.h"

#include <string>

#include "commands/Pictures.h"
#include "layout/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"

namespace tarnex {

using platform::String;
namespace S = layout::streams::WindowAbout;

WindowAbout::WindowAbout() = default;
WindowAbout::~WindowAbout() = default;

void WindowAbout::_Layout() { ApplyOwnStream("WindowAbout", S::Own.view()); }

void WindowAbout::_CreateControls0() {
    // The image is set in code through the lambda, because a stream cannot carry an object;
    // kWindowAbout names "Image" as this control's objectProperty.
    CreateControl<platform::ImageWell>("ImageWell1", S::ImageWell1.view(),
                                       [](platform::ImageWell& well) { well.Image(picLogo()); });
    auto& ok = CreateControl<platform::PushButton>("PushButton1", S::PushButton1.view());
    // Attaches the click handler, so that pressing OK runs PushButton1_Action and closes the
    // window.
    ok.Action.Attach(this, &WindowAbout::PushButton1_Action);
    CreateControl<platform::Label>("Label1", S::Label1.view());
    CreateControl<platform::Label>("Label2", S::Label2.view());
    CreateControl<platform::Label>("lbAppVersion", S::lbAppVersion.view());
    CreateControl<platform::Label>("lbInfo", S::lbInfo.view());
}

platform::ImageWell& WindowAbout::ImageWell1() const { return ControlAs<platform::ImageWell>("ImageWell1"); }
platform::PushButton& WindowAbout::PushButton1() const { return ControlAs<platform::PushButton>("PushButton1"); }
platform::Label& WindowAbout::Label1() const { return ControlAs<platform::Label>("Label1"); }
platform::Label& WindowAbout::Label2() const { return ControlAs<platform::Label>("Label2"); }
platform::Label& WindowAbout::lbAppVersion() const { return ControlAs<platform::Label>("lbAppVersion"); }
platform::Label& WindowAbout::lbInfo() const { return ControlAs<platform::Label>("lbInfo"); }

// Replaces the stream's placeholder text "Version" with the real version. For example, 2, 1 and 0
// give "Version 2.1.0". With no current application it throws instead.
void WindowAbout::Event_Open() {
    const platform::Application* app = platform::Application::Current();
    if (!app)
        throw platform::NilObjectException("the application object App");
    lbAppVersion().Text("Version " + std::to_string(app->MajorVersion()) + "." +
                        std::to_string(app->MinorVersion()) + "." + std::to_string(app->BugVersion()));
}

void WindowAbout::PushButton1_Action(platform::PushButton&) { Close(); }

} // namespace tarnex
