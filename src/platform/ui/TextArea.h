// A multi-line text area. Keeps the text exactly as set (CR LF, lone CR, NUL
// and all) until the user edits it; TextChange reports the user's edits only,
// never a change made from code.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/data/ByteSink.h"
#include "platform/data/String.h"
#include "platform/ui/Control.h"

namespace platform {

class MenuItem;
class DragItem;

class TextArea : public TextControl {
public:
    TextArea();
    ~TextArea() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    // The text as UTF-8. Setting converts from the String's encoding (none: UTF-8).
    String Text() const;
    void Text(const String& text);
    void Text(std::string_view utf8) { Text(String::FromUtf8(utf8)); }
    // The selection as UTF-8; setting replaces the selection (or inserts at the caret).
    String SelectedText() const;
    void SelectedText(const String& text);
    void SelectAll();

    // The text without a copy of it: sizes, its UTF-8 bytes piece by piece, its first bytes.
    struct TextSize {
        std::uint64_t bytes = 0;      // UTF-8
        std::uint64_t units = 0;      // UTF-16 code units
        std::uint64_t characters = 0; // code points
    };
    TextSize TextLength() const;
    std::uint64_t TextByteLength() const;
    void ReadText(const ByteSink& sink) const;
    std::string TextHead(std::size_t n) const;

    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool value);
    bool Multiline() const { return multiline_; }
    void Multiline(bool value) { multiline_ = value; }
    // Lines are wrapped at the right border exactly when there is no horizontal scroll bar.
    bool HasHorizontalScrollbar() const { return hasHorizontalScrollbar_; }
    void HasHorizontalScrollbar(bool value);
    bool HasVerticalScrollbar() const { return hasVerticalScrollbar_; }
    void HasVerticalScrollbar(bool value);
    bool HasBorder() const { return hasBorder_; }
    void HasBorder(bool value);
    Color BackgroundColor() const { return backgroundColor_; }
    void BackgroundColor(Color color);
    void BackColor(Color color) { BackgroundColor(color); }
    void TextColor(Color color) override;
    void TextAlignment(std::int64_t alignment) override;
    using TextControl::TextAlignment;
    using TextControl::TextColor;
    // Alignment of the paragraph at the caret (text inserted afterwards takes it).
    void SelAlignment(std::int64_t alignment);
    // 0 is the font's own line height.
    double LineHeight() const { return lineHeight_; }
    void LineHeight(double value);
    double LineSpacing() const { return lineSpacing_; }
    void LineSpacing(double value);
    bool AllowStyledText() const { return allowStyledText_; }
    // True: paragraph alignment and line height take effect.
    void AllowStyledText(bool value);

    // Designed values with no effect on this platform.
    void Format(const String&) {}
    void HideSelection(bool) {}
    void AllowTabs(bool) {}
    void AllowSpellChecking(bool) {}
    void MaximumCharactersAllowed(std::int64_t) {}
    void ValidationMask(const String&) {}
    void UnicodeMode(std::int64_t) {}

    // Drops: files of the named type (a registered FileType name) reach DropObject as
    // a DragItem; raw data of the types in the filter text are accepted likewise. Dropped
    // files are never inserted as text.
    void AcceptFileDrop(const String& fileTypeName);
    void AcceptRawDataDrop(const String& filterText);
    // This platform's counterpart of removing the native window's own drop
    // registration, so drops reach DropObject; 0 on success.
    std::int64_t RevokeDragDrop();

    Event<void(TextArea&)> TextChange;
    Event<void(TextArea&)> Open;
    Event<bool(TextArea&, MenuItem& base, std::int64_t x, std::int64_t y)> ConstructContextualMenu;
    Event<bool(TextArea&, MenuItem& chosen)> ContextualMenuAction;
    Event<void(TextArea&, DragItem& item, std::int64_t action)> DropObject;
    Event<void(TextArea&)> MouseEnter;

    // Standard edit commands on this area (the menu's Edit items use them).
    void Cut();
    void Copy();
    void Paste();
    void Undo();

protected:
    void RaiseOpen() override { Open.Raise(*this); }
    void ApplyFont() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool readOnly_ = false;
    bool multiline_ = true;
    bool hasHorizontalScrollbar_ = true;
    bool hasVerticalScrollbar_ = true;
    bool hasBorder_ = true;
    bool allowStyledText_ = false;
    Color backgroundColor_ = Color::RGB(0xFF, 0xFF, 0xFF);
    double lineHeight_ = 0;
    double lineSpacing_ = 1;
};

} // namespace platform
