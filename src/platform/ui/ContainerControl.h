// An embeddable view built from its form, holding controls of its own.
#pragma once

#include <cstdint>

#include "platform/data/String.h"
#include "platform/ui/Control.h"
#include "platform/ui/FormOwner.h"

namespace platform {

class DragItem;

// An embeddable view. Its own events are Event members declared by the view
// class; its Open and DropObject go to Event_Open and Event_DropObject.
class ContainerControl : public RectControl, public FormOwner {
public:
    ContainerControl();
    ~ContainerControl() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    QWidget* ContentWidget() const override;
    Object& FormObject() override { return *this; }

    Color BackgroundColor() const { return backgroundColor_; }
    void BackgroundColor(Color color);
    bool HasBackgroundColor() const { return hasBackgroundColor_; }
    void HasBackgroundColor(bool value);
    void Transparent(bool value) override;
    void AllowFocus(bool) {}
    void AllowTabs(bool) {}
    void EraseBackground(bool) {}

    // Files of the named type dropped on the view reach Event_DropObject.
    void AcceptFileDrop(const String& fileTypeName);

    void Width(std::int64_t value) override;
    void Height(std::int64_t value) override;
    using RectControl::Height;
    using RectControl::Width;

protected:
    virtual void Event_Open() {}
    virtual void Event_DropObject(DragItem& item, std::int64_t action) { (void)item, (void)action; }
    void RaiseOpen() override;

private:
    friend class ContainerWidget;
    Color backgroundColor_ = Color::RGB(0xFF, 0xFF, 0xFF);
    bool hasBackgroundColor_ = false;
};

} // namespace platform
