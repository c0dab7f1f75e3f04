/*
 * Shows a fixed label and a label naming the presumed file type, and passes a file dropped onto
 * the view to its owner as FileDropped.
 */
#include "views/ContainerBinaryData.h"

#include "commands/FileTypes.h"
#include "layout/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DragItem.h"

namespace tarnex {

using platform::String;
namespace S = layout::streams::ContainerBinaryData;

ContainerBinaryData::ContainerBinaryData() = default;
ContainerBinaryData::~ContainerBinaryData() = default;

// Extends ContainerControl's properties with AssumedFileType, set by name through the write-only
// setter.
const platform::PropertyTable& ContainerBinaryData::ClassProperties() {
    using P = platform::Props<ContainerBinaryData>;
    static const platform::PropertyTable table(
        &ContainerControl::ClassProperties(),
        {P::String("AssumedFileType", [](ContainerBinaryData& o, const String& v) { o.AssumedFileType(v); })});
    return table;
}

void ContainerBinaryData::_Layout() { ApplyOwnStream("ContainerBinaryData", S::Own.view()); }

void ContainerBinaryData::_CreateControls0() {
    CreateControl<platform::Label>("lbAssumedFileType", S::lbAssumedFileType.view());
    CreateControl<platform::Label>("Label1", S::Label1.view());
}

platform::Label& ContainerBinaryData::lbAssumedFileType() const {
    return ControlAs<platform::Label>("lbAssumedFileType");
}
platform::Label& ContainerBinaryData::Label1() const { return ControlAs<platform::Label>("Label1"); }

void ContainerBinaryData::AssumedFileType(const String& value) {
    lbAssumedFileType().Text(String::FromUtf8("Presumed file-type: " + value.ToUtf8()));
}

void ContainerBinaryData::Event_Open() {
    // Drops are accepted for every registered file type.
    AcceptFileDrop(FileTypeGroup::RegisteredAllFiles().ToString());
    // Taken once: the view does not follow a later switch of the scheme.
    if (platform::IsDarkMode())
        BackgroundColor(platform::FillColor());
}

void ContainerBinaryData::Event_DropObject(platform::DragItem& obj, std::int64_t) {
    // A drop is ignored while the view is hidden or when the dragged item is not a file, so only
    // the visible view reports one.
    if (!Visible() || !obj.FolderItemAvailable())
        return;
    FileDropped.Raise(*this, obj.FolderItem());
}

} // namespace tarnex
