// Clipboard text and dropped items.
#include <QClipboard>
#include <QGuiApplication>

#include "platform/ui/Clipboard.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Internal.h"

namespace platform {

// Text goes from Qt's clipboard string to UTF-8 and then to a String. TextAvailable is false for
// an empty clipboard string, the same as for no text.
String Clipboard::Text() const { return String::FromUtf8(Utf8(QGuiApplication::clipboard()->text())); }
bool Clipboard::TextAvailable() const { return !QGuiApplication::clipboard()->text().isEmpty(); }
void Clipboard::SetText(const String& text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

DragItem::DragItem(std::vector<std::string> nativePaths, String text)
    : paths_(std::move(nativePaths)), text_(std::move(text)), hasText_(!text_.IsEmpty()) {}

// paths_.at throws std::out_of_range when the item holds no paths, since index_ then points past
// an empty vector.
FolderItem DragItem::FolderItem() const { return platform::FolderItem(QStringFromUtf8(paths_.at(index_))); }

// Advances only while another path remains: with three paths, index_ goes 0→1→2, and the next call
// returns false with index_ left at 2.
bool DragItem::NextItem() {
    if (index_ + 1 >= paths_.size())
        return false;
    ++index_;
    return true;
}

} // namespace platform
