// Windows and embeddable views, both built from form descriptions: the
// owner's own stream first, then each control in creation order (made,
// added under its name, given its stream, then its handlers attached).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Object.h"

class QWidget;

namespace platform {

// A window or a view: keeps its controls by name and builds itself from its form.
class FormOwner {
public:
    FormOwner() = default;
    FormOwner(const FormOwner&) = delete;
    FormOwner& operator=(const FormOwner&) = delete;
    virtual ~FormOwner();

    // Enters the control in the table under the name and places it on the owner.
    void _AddControl(std::string_view name, std::unique_ptr<Control> control);
    // The control of that name, or none.
    Control* _ControlByName(std::string_view name) const;
    std::size_t ControlCount() const { return controls_.size(); }
    Control& ControlAt(std::size_t index) const { return *controls_.at(index); }

    // Builds the form: _Layout, then CreateControls, then AddMenuHandlers for a
    // window. The platform calls it once, when the instance is made.
    void Build();

    // Where the controls stand.
    virtual QWidget* ContentWidget() const = 0;
    // The object that the owner's own stream sets.
    virtual Object& FormObject() = 0;

protected:
    // Applies the owner's own stream (the usual body of _Layout).
    void ApplyOwnStream(std::string_view streamName, std::string_view bytes);
    virtual void _Layout() {}
    virtual void CreateControls() { _CreateControls0(); }
    virtual void _CreateControls0() {}
    virtual void AfterBuild() {}

    // Creating one control: make it (a view builds its own form first), add it
    // under its name, give it its object value if any, look it up and check its
    // kind, apply its stream. The caller then attaches its handlers.
    template <class T>
    T& CreateControl(std::string_view name, std::string_view stream,
                     const std::function<void(T&)>& objectValue = nullptr) {
        static_assert(std::is_base_of_v<Control, T>, "a control class");
        auto control = std::make_unique<T>();
        if constexpr (std::is_base_of_v<FormOwner, T>)
            control->Build();
        _AddControl(name, std::move(control));
        if (objectValue)
            objectValue(ControlAs<T>(name));
        T& made = ControlAs<T>(name);
        RuntimeMassPropertySetter(made, name, stream);
        return made;
    }

    // The accessor's look-up: the control of that name as T. Throws
    // NilObjectException when there is none, TypeMismatchException when it is
    // of another kind.
    template <class T>
    T& ControlAs(std::string_view name) const {
        Control* control = _ControlByName(name);
        if (!control)
            ThrowNoControl(name);
        T* typed = dynamic_cast<T*>(control);
        if (!typed)
            ThrowWrongKind(name, typeid(T).name());
        return *typed;
    }

    // Raises the Open events of the controls, depth first in creation order.
    void RaiseControlsOpen();
    void DestroyControls();

private:
    [[noreturn]] static void ThrowNoControl(std::string_view name);
    [[noreturn]] static void ThrowWrongKind(std::string_view name, const char* kind);

    std::vector<std::unique_ptr<Control>> controls_;
};

} // namespace platform
