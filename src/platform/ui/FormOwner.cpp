/*
 * Keeps a window's or view's controls in creation order and places each on the owner as it is
 * added. Most controls are reparented onto the content widget and handed to its anchor host; a
 * window's toolbar goes to the main window's top toolbar area instead. Build always runs _Layout,
 * CreateControls and AfterBuild in that order. Look-ups scan the table by name.
 */
#include "platform/ui/FormOwner.h"

#include <QMainWindow>
#include <QToolBar>

#include "platform/ui/Internal.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UnhandledException.h"
#include "platform/ui/Window.h"

namespace platform {

FormOwner::~FormOwner() { DestroyControls(); }

void FormOwner::DestroyControls() {
    // Later controls may stand inside earlier ones: take them down first.
    while (!controls_.empty())
        controls_.pop_back();
}

void FormOwner::_AddControl(std::string_view name, std::unique_ptr<Control> control) {
    if (!control)
        throw NilObjectException("_AddControl: no control for \"" + std::string(name) + "\"");
    // A control that already has a name keeps it; the table name only fills an empty one.
    if (control->Name().empty())
        control->Name(name);
    control->owner_ = this;
    Control& added = *control;
    controls_.push_back(std::move(control));

    QWidget* w = added.Widget();
    if (!w)
        return;
    w->setObjectName(QStringFromUtf8(added.Name()));
    if (auto* toolbar = dynamic_cast<Toolbar*>(&added)) {
        // The window places its toolbar itself.
        if (auto* window = dynamic_cast<Window*>(this))
            if (auto* main = qobject_cast<QMainWindow*>(window->Widget())) {
                main->addToolBar(Qt::TopToolBarArea, static_cast<QToolBar*>(w));
                w->setVisible(toolbar->Visible());
                return;
            }
    }
    QWidget* host = ContentWidget();
    // The geometry is read before setParent and set again after it, so the control keeps its
    // designed position on the new host.
    const QRect geometry = w->geometry();
    w->setParent(host);
    w->setGeometry(geometry);
    w->setVisible(added.Visible());
    if (auto* rect = dynamic_cast<RectControl*>(&added)) {
        // Gaps are measured against the host before the anchor host takes the control, which then
        // moves it by its locks on each resize.
        rect->RememberGaps();
        AnchorHost::For(host)->Add(rect);
    }
}

Control* FormOwner::_ControlByName(std::string_view name) const {
    // The first control of a name wins, so a later duplicate is never found by name.
    for (const auto& control : controls_)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

void FormOwner::Build() {
    _Layout();
    CreateControls();
    AfterBuild();
}

void FormOwner::ApplyOwnStream(std::string_view streamName, std::string_view bytes) {
    RuntimeMassPropertySetter(FormObject(), streamName, bytes);
}

void FormOwner::RaiseControlsOpen() {
    // The loop is indexed and re-reads the size on every pass, so a control added by an Open
    // handler is also opened.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control* control = controls_[i].get();
        Guarded("opening " + control->Name(), [&] { control->RaiseOpen(); });
    }
}

void FormOwner::ThrowNoControl(std::string_view name) {
    throw NilObjectException("no control named \"" + std::string(name) + "\"");
}

void FormOwner::ThrowWrongKind(std::string_view name, const char* kind) {
    throw TypeMismatchException("control \"" + std::string(name) + "\" is not of the kind " + kind);
}

} // namespace platform
