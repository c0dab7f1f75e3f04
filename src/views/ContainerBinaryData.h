// The view shown in place of the text view while the buffer holds binary
// data: a fixed explanation and the file type presumed from the data's first
// bytes. Accepts a dropped file and reports it through FileDropped.
#pragma once

#include <cstdint>

#include "platform/data/FolderItem.h"
#include "platform/data/String.h"
#include "platform/ui/Event.h"
#include "platform/ui/ContainerControl.h"

namespace platform {
class Label;
}

namespace tarnex {

class ContainerBinaryData : public platform::ContainerControl {
public:
    ContainerBinaryData();
    ~ContainerBinaryData() override;

    static const platform::PropertyTable& ClassProperties();
    const platform::PropertyTable& Properties() const override { return ClassProperties(); }

    // Write-only: the label reads "Presumed file-type: " followed by the value.
    void AssumedFileType(const platform::String& value);

    platform::Event<void(ContainerBinaryData&, const platform::FolderItem& f)> FileDropped;

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void Event_Open() override;
    void Event_DropObject(platform::DragItem& obj, std::int64_t action) override;

private:
    platform::Label& lbAssumedFileType() const;
    platform::Label& Label1() const;
};

} // namespace tarnex
