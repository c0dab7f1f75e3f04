// The simple controls of the forms: Label, PushButton, Canvas, Rectangle,
// Separator and ImageWell.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/data/String.h"
#include "platform/ui/Control.h"
#include "platform/ui/Picture.h"

namespace platform {

class MenuItem;

class Label : public TextControl {
public:
    Label();
    ~Label() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    String Text() const;
    void Text(const String& text);
    void Text(std::string_view text) { Text(String::FromUtf8(text)); }
    bool Multiline() const { return multiline_; }
    void Multiline(bool value);
    void Selectable(bool value);
    void TextAlignment(std::int64_t alignment) override;
    void TextColor(Color color) override;
    using TextControl::TextAlignment;
    using TextControl::TextColor;

    // Right-click: the handler fills `base`; when it holds items they are offered
    // as a context menu, and the chosen one goes to ContextualMenuAction.
    Event<bool(Label&, MenuItem& base, std::int64_t x, std::int64_t y)> ConstructContextualMenu;
    Event<bool(Label&, MenuItem& chosen)> ContextualMenuAction;

private:
    String text_;
    bool multiline_ = false;
};

class PushButton : public TextControl {
public:
    PushButton();
    ~PushButton() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    String Caption() const;
    void Caption(const String& caption);
    void Caption(std::string_view caption) { Caption(String::FromUtf8(caption)); }
    // The window's default button: Return presses it.
    bool Default() const { return default_; }
    void Default(bool value);
    // The window's cancel button: Esc presses it.
    bool Cancel() const { return cancel_; }
    void Cancel(bool value) { cancel_ = value; }
    void MacButtonStyle(std::int64_t) {}

    // Clicks it as the user would (Action follows).
    void Push();

    Event<void(PushButton&)> Action;

private:
    bool default_ = false;
    bool cancel_ = false;
};

class Canvas : public RectControl {
public:
    Canvas();
    ~Canvas() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    void DoubleBuffer(bool) {}
    void AllowFocus(bool) {}
    void AllowTabs(bool) {}

    // Raised for every repaint; the areas are those to repaint.
    Event<void(Canvas&, Graphics& g, const std::vector<Rect>& areas)> Paint;
};

// A filled rectangle with a border; other controls can stand inside it.
class Rectangle : public RectControl {
public:
    Rectangle();
    ~Rectangle() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    Color FillColor() const { return fillColor_; }
    void FillColor(Color color);
    Color TopLeftColor() const { return topLeftColor_; }
    void TopLeftColor(Color color);
    Color BottomRightColor() const { return bottomRightColor_; }
    void BottomRightColor(Color color);
    double BorderThickness() const { return borderThickness_; }
    void BorderThickness(double value);

    Event<void(Rectangle&)> Open;

protected:
    void RaiseOpen() override { Open.Raise(*this); }

private:
    friend class RectangleWidget;
    Color fillColor_ = Color::RGB(0xC0, 0xC0, 0xC0);
    Color topLeftColor_, bottomRightColor_;
    double borderThickness_ = 1;
};

// A divider line, vertical when the control is taller than wide.
class Separator : public RectControl {
public:
    Separator();
    ~Separator() override;
};

// Shows the picture given to Image, centred, at its own size.
class ImageWell : public RectControl {
public:
    ImageWell();
    ~ImageWell() override;

    std::shared_ptr<Picture> Image() const { return image_; }
    void Image(std::shared_ptr<Picture> picture);

private:
    std::shared_ptr<Picture> image_;
};

} // namespace platform
