// The base classes of controls: Control (name, visibility, enabling, the
// owner that keeps it) and RectControl (position, size, anchoring, tab
// order, tooltip). Positions are pixels relative to the parent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/String.h"
#include "platform/ui/Event.h"
#include "platform/ui/Object.h"

class QWidget;

namespace platform {

class FormOwner;
class Window;
class MenuItem;
class DragItem;

enum class Cursor { StandardPointer, IBeam, Wait };

class Control : public Object {
public:
    ~Control() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    const std::string& Name() const { return name_; }
    void Name(std::string_view name) { name_ = std::string(name); }
    std::int64_t Index() const { return index_; }
    void Index(std::int64_t index) { index_ = index; }
    // The control's own flag; a control inside a hidden parent keeps it.
    bool Visible() const { return visible_; }
    virtual void Visible(bool value);
    bool Enabled() const;
    virtual void Enabled(bool value);
    // Places the control inside the owner's control of that name; empty places it on the owner.
    void InitialParent(const String& parentName);
    // Accepted for the designed values; nothing of them shows on this platform.
    void TabPanelIndex(std::int64_t) {}
    void AllowAutoDeactivate(bool) {}

    // The window or view that keeps this control in its table; none before it is added.
    FormOwner* Owner() const { return owner_; }
    // The window the control stands in, through any views; none before it is placed.
    Window* TrueWindow() const;

    // What assistive technology calls the control (and the widget that takes its focus).
    const String& AccessibleName() const { return accessibleName_; }
    void AccessibleName(const String& name);
    void AccessibleName(std::string_view name) { AccessibleName(String::FromUtf8(name)); }

    void MouseCursor(Cursor cursor);
    // The native window handle (0 when the platform has none).
    std::int64_t Handle() const;

    QWidget* Widget() const;

protected:
    explicit Control(QWidget* widget);

    // Raised by the platform when the control's window opens.
    virtual void RaiseOpen() {}

private:
    friend class FormOwner;
    friend class Window;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    String accessibleName_;
    std::int64_t index_ = -2147483648LL;
    bool visible_ = true;
    FormOwner* owner_ = nullptr;
};

class RectControl : public Control {
public:
    ~RectControl() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    std::int64_t Left() const;
    void Left(std::int64_t value);
    std::int64_t Top() const;
    void Top(std::int64_t value);
    std::int64_t Width() const;
    virtual void Width(std::int64_t value);
    std::int64_t Height() const;
    virtual void Height(std::int64_t value);

    // Anchoring: on every resize of the parent, a control locked right keeps
    // its distance from the parent's right edge (stretching when also locked
    // left, moving otherwise); likewise bottom and top.
    bool LockLeft() const { return lockLeft_; }
    void LockLeft(bool value) { lockLeft_ = value; }
    bool LockTop() const { return lockTop_; }
    void LockTop(bool value) { lockTop_ = value; }
    bool LockRight() const { return lockRight_; }
    void LockRight(bool value) { lockRight_ = value; }
    bool LockBottom() const { return lockBottom_; }
    void LockBottom(bool value) { lockBottom_ = value; }

    std::int64_t TabIndex() const { return tabIndex_; }
    void TabIndex(std::int64_t value);
    bool TabStop() const { return tabStop_; }
    void TabStop(bool value);
    const String& Tooltip() const { return tooltip_; }
    void Tooltip(const String& text);
    bool Transparent() const { return transparent_; }
    virtual void Transparent(bool value);
    void AllowFocusRing(bool) {}

    // Repaints the control (at the next pass of the event loop / at once).
    void Invalidate();
    void Refresh();

    // Sets all four at once, then lets the control's own children follow.
    void SetBounds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);

protected:
    explicit RectControl(QWidget* widget);

private:
    friend class AnchorHost;
    friend class FormOwner;
    friend class Control;
    // Moves the widget without touching the remembered distances (anchoring does this).
    void ApplyBounds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);
    // Remembers the distances of the right and bottom edges from the parent's.
    void RememberGaps();
    bool lockLeft_ = false, lockTop_ = false, lockRight_ = false, lockBottom_ = false;
    int rightGap_ = 0, bottomGap_ = 0;
    std::int64_t tabIndex_ = 0;
    bool tabStop_ = true;
    bool transparent_ = false;
    String tooltip_;
};

// A control that shows text in a font of its own.
class TextControl : public RectControl {
public:
    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    bool Bold() const { return bold_; }
    void Bold(bool value);
    bool Italic() const { return italic_; }
    void Italic(bool value);
    bool Underline() const { return underline_; }
    void Underline(bool value);
    // "System" is the application font, "SmallSystem" a smaller one. A
    // fixed-width name the system lacks ("Consolas", "Courier", "...Mono")
    // falls back to the system's fixed-width font, any other to the application font.
    const String& FontName() const { return fontName_; }
    void FontName(const String& name);
    // Points; 0 is the font's standard size.
    double FontSize() const { return fontSize_; }
    void FontSize(double size);
    void FontUnit(std::int64_t) {}
    Color TextColor() const { return textColor_; }
    virtual void TextColor(Color color);
    static constexpr std::int64_t kAlignDefault = 0, kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3;
    std::int64_t TextAlignment() const { return textAlignment_; }
    virtual void TextAlignment(std::int64_t alignment);

protected:
    using RectControl::RectControl;
    virtual void ApplyFont();

private:
    bool bold_ = false, italic_ = false, underline_ = false;
    String fontName_ = String::FromUtf8("System");
    double fontSize_ = 0;
    Color textColor_;
    std::int64_t textAlignment_ = kAlignDefault;
};

} // namespace platform
