// Small forms built the way the program builds its own: streams written as
// typed entries, controls in creation order, handlers attached afterwards.
#pragma once

#include <string>

#include "layout/StreamEncoder.h"
#include "platform/ui/Ui.h"

namespace uitest {

namespace L = tarnex::layout;
using platform::String;

// A footer-like view: designed 684 wide; a status label that stretches and a
// byte count locked to the right edge; one property and one event of its own.
class StatusView : public platform::ContainerControl {
public:
    static const platform::PropertyTable& ClassProperties() {
        using P = platform::Props<StatusView>;
        static const platform::PropertyTable table(&platform::ContainerControl::ClassProperties(), {
            P::String("StatusText", [](StatusView& v, const String& s) { v.StatusText(s); }),
        });
        return table;
    }
    const platform::PropertyTable& Properties() const override { return ClassProperties(); }

    platform::Label& lbStatusText() const { return ControlAs<platform::Label>("lbStatusText"); }
    platform::Label& lbBytes() const { return ControlAs<platform::Label>("lbBytes"); }

    String StatusText() const { return lbStatusText().Text(); }
    void StatusText(const String& text) {
        lbStatusText().Text(text);
        StatusChanged.Raise(*this);
    }

    platform::Event<void(StatusView&)> StatusChanged;
    int opened = 0;

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void Event_Open() override { ++opened; }
};

// A dialog-like window holding the view (placed with an instance stream) and a button.
class TestWindow : public platform::Window {
public:
    StatusView& StatusView1() const { return ControlAs<StatusView>("StatusView1"); }
    platform::PushButton& btnOk() const { return ControlAs<platform::PushButton>("btnOk"); }
    platform::Canvas& cnGrip() const { return ControlAs<platform::Canvas>("cnGrip"); }
    // Kind checks reachable from tests.
    template <class T>
    T& Lookup(const char* name) const { return ControlAs<T>(name); }

    int statusChanges = 0;
    int opened = 0;

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void Event_Open() override { ++opened; }
    void StatusView1_StatusChanged(StatusView&) { ++statusChanges; }
    void btnOk_Action(platform::PushButton&) { Close(); }
};

// A window whose second control carries a stream with a name no control declares.
class BrokenWindow : public platform::Window {
protected:
    void _CreateControls0() override;
};

} // namespace uitest
