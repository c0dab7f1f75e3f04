// Every entry of every stream must name a property that the platform class
// receiving the stream declares, with the type the stream was encoded with:
// the reader lays values out by the declared type, so a mismatch would shift
// every later entry of the stream.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "layout/ReaderType.h"
#include "layout/Streams.h"
#include "platform/data/PropertyStream.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ContainerControl.h"
#include "platform/ui/Window.h"

namespace {

using namespace tarnex::layout;
using layouttest::ToReaderType;

// The platform table of the class that a stream is applied to. A placed view
// is a ContainerControl subclass of the program; its own properties are
// declared by the view classes, not here.
const platform::PropertyTable* TableFor(std::string_view form, const ControlDescription* control) {
    if (control == nullptr)
        return form.starts_with("Window") ? &platform::Window::ClassProperties()
                                          : &platform::ContainerControl::ClassProperties();
    const std::string_view kind = control->kind;
    if (kind == "Label") return &platform::Label::ClassProperties();
    if (kind == "TextArea") return &platform::TextArea::ClassProperties();
    if (kind == "PushButton") return &platform::PushButton::ClassProperties();
    if (kind == "Canvas") return &platform::Canvas::ClassProperties();
    if (kind == "Rectangle") return &platform::Rectangle::ClassProperties();
    if (kind == "Separator") return &platform::Separator::ClassProperties();
    if (kind == "ImageWell") return &platform::ImageWell::ClassProperties();
    if (kind == "Toolbar1") return &platform::Toolbar::ClassProperties();
    if (kind.starts_with("Container")) return &platform::ContainerControl::ClassProperties();
    return nullptr;
}

bool IsViewOwnProperty(std::string_view name) {
    for (std::string_view own : {"AllText", "AssumedFileType", "StatusText", "BufferBytes", "EncodingText"})
        if (name == own) return true;
    return false;
}

void CheckStream(const std::string& label, const platform::PropertyTable& table, StreamBytes bytes) {
    SCOPED_TRACE(label);
    const auto lookup = [&](std::string_view name) -> std::optional<platform::PropertyType> {
        if (const PropertyDeclaration* ours = FindProperty(name)) return ToReaderType(ours->type);
        return std::nullopt;
    };
    const auto error = platform::ReadPropertyStream(label, AsChars(bytes), lookup, [&](const platform::PropertyEntry& entry) {
        if (IsViewOwnProperty(entry.name)) return;
        const platform::PropertyTable::Property* property = table.Find(entry.name);
        ASSERT_NE(property, nullptr) << "no property " << entry.name;
        EXPECT_EQ(property->type, entry.type)
            << entry.name << ": platform declares " << platform::PropertyTypeName(property->type) << ", stream has "
            << platform::PropertyTypeName(entry.type);
    });
    EXPECT_FALSE(error) << error->Message();
}

TEST(LayoutPlatformTables, EveryEntryIsDeclaredWithItsEncodedTypeByTheReceivingClass) {
    for (const FormDescription* form : kForms) {
        const platform::PropertyTable* own = TableFor(form->name, nullptr);
        ASSERT_NE(own, nullptr);
        CheckStream(std::string(form->name), *own, form->stream);
        for (const ControlDescription& control : form->controls) {
            const platform::PropertyTable* table = TableFor(form->name, &control);
            ASSERT_NE(table, nullptr) << control.kind;
            CheckStream(std::string(form->name) + "." + std::string(control.name), *table, control.stream);
        }
    }
}

}  // namespace
