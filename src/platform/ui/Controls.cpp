/*
 * Wraps Qt widgets as the simple form controls. Each control creates its widget in its constructor
 * and passes it to its base class. Custom widgets keep a back pointer to their control, which the
 * control's destructor clears, so a late paint or menu event on the widget does nothing. Label
 * keeps the text exactly as set and gives its widget an elided display copy. Pushes, paints and
 * context-menu choices reach user code as Events raised inside Guarded.
 */
#include "platform/ui/Controls.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

#include "platform/ui/Internal.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UnhandledException.h"

namespace platform {

// ---- Label -------------------------------------------------------------------

namespace {
// A QLabel that keeps the full text apart from what it displays, and lets a label with a
// context-menu handler work as a keyboard-reachable menu button.
class LabelWidget : public QLabel {
public:
    explicit LabelWidget(Label* owner) : owner_(owner) {}
    // Cleared by ~Label; every use checks it for null first.
    Label* owner_;

    // A one-line label cut at its width ends in an ellipsis; the whole text
    // stays its accessible name and shows as its tooltip.
    void SetFullText(const QString& text) {
        full_ = text;
        setAccessibleName(text);
        // Fit is run again on each resize, font change or style change, because the elided form
        // depends on both width and font.
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            Fit();
    }
    bool event(QEvent* event) override {
        // Accepting the ShortcutOverride makes Qt deliver Esc and the menu keys to keyPressEvent
        // as ordinary key presses instead of window shortcuts. It applies only while the label has
        // a menu handler.
        if (event->type() == QEvent::ShortcutOverride && IsMenuLabel(this)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || OpensMenu(key)) {
                event->accept();
                return true;
            }
        }
        // The full text shows as a tooltip only when some line was cut and no tooltip of its own
        // was set, so an explicit Tooltip always wins.
        if (event->type() == QEvent::ToolTip && elided_ && toolTip().isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), full_, this);
            return true;
        }
        return QLabel::event(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!owner_)
            return;
        Label* label = owner_;
        // From the keyboard the menu opens below the label, as a drop-down would.
        const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
        // Both points are in the label's own coordinates. (0, height()) is the bottom-left corner,
        // and the handler gets the same x and y.
        const QPoint at = fromKeyboard ? QPoint(0, height()) : event->pos();
        // An empty root item that the handler fills. When it gets no items, nothing is shown and
        // the event is not accepted.
        auto base = std::make_shared<MenuItem>();
        Guarded("building the context menu of " + label->Name(), [&] {
            label->ConstructContextualMenu.Raise(*label, *base, at.x(), at.y());
        });
        if (base->Count() == 0)
            return;
        event->accept();
        if (MenuItem* chosen = ExecContextMenu(*base, mapToGlobal(at), this, fromKeyboard))
            Guarded("handling the context menu of " + label->Name(),
                    [&] { label->ContextualMenuAction.Raise(*label, *chosen); });
    }
    // A label with a menu is reached with F6: Space, Enter and the menu keys
    // open the menu, Esc goes back.
    bool OpensMenu(const QKeyEvent* key) const {
        // The keypad modifier is masked out, so Enter on the numeric keypad still counts as a
        // plain key.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        return IsMenuKey(key) || (plain && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                                            key->key() == Qt::Key_Enter));
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (IsMenuLabel(this) && OpensMenu(event)) {
            // Synthesizes the keyboard form of the event, so a key opens the menu at the same
            // place and by the same path as a right-click.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, height()), mapToGlobal(QPoint(0, height())));
            contextMenuEvent(&menu);
            return;
        }
        // On a plain label Esc, Tab and Shift+Tab are swallowed here and hand focus to
        // FocusContent instead of moving among controls.
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
            FocusContent(this);
            return;
        }
        QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        // The focus rectangle is drawn over the finished label, and only while it has focus.
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(backgroundRole());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }

private:
    // With word wrap the whole text shows and never counts as elided. Otherwise each line is cut
    // on its own, so a long first line does not hide a short second one.
    void Fit() {
        if (wordWrap()) {
            elided_ = false;
            QLabel::setText(full_);
            return;
        }
        const QFontMetrics metrics(font());
        // Example: a 120-pixel contents rect with a margin of 4 leaves 112 pixels per line.
        const int room = contentsRect().width() - 2 * margin();
        QStringList lines = full_.split(QLatin1Char('\n'));
        elided_ = false;
        for (QString& line : lines) {
            const QString cut = metrics.elidedText(line, Qt::ElideRight, room);
            if (cut != line) {
                elided_ = true;
                line = cut;
            }
        }
        QLabel::setText(lines.join(QLatin1Char('\n')));
    }

    QString full_;
    bool elided_ = false;
};
} // namespace

// True only for a live LabelWidget whose Label has a ConstructContextualMenu handler; any other
// widget, or a label whose control is gone, gives false.
bool IsMenuLabel(const QWidget* widget) {
    auto* label = dynamic_cast<const LabelWidget*>(widget);
    return label && label->owner_ && label->owner_->ConstructContextualMenu.HasHandler();
}

Label::Label() : TextControl(new LabelWidget(this)) {
    auto* w = static_cast<QLabel*>(Widget());
    MarkLabel(w);
    // Plain text keeps markup-looking characters literal.
    w->setTextFormat(Qt::PlainText);
    w->setWordWrap(false);
    w->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Runs Label's own override, so a new one-line label starts vertically centred.
    TextAlignment(0);
}

Label::~Label() {
    // Widget() is checked for null before the back pointer is cleared.
    if (auto* w = static_cast<LabelWidget*>(Widget()))
        w->owner_ = nullptr;
}

const PropertyTable& Label::ClassProperties() {
    using P = Props<Label>;
    // Built once and chained to TextControl's table, so lookups fall back to the inherited
    // properties.
    static const PropertyTable table(&TextControl::ClassProperties(), {
        P::String("Text", [](Label& c, const String& v) { c.Text(v); }),
        P::Boolean("Multiline", [](Label& c, bool v) { c.Multiline(v); }),
        P::Boolean("Selectable", [](Label& c, bool v) { c.Selectable(v); }),
    });
    return table;
}

// Returns the stored text, not the widget's, so line-end changes and ellipses never come back.
String Label::Text() const { return text_; }

namespace {
// Shown with plain line feeds (a CR would draw as a glyph); read back exactly as set.
QString ShownText(const String& text) {
    QString shown = ToQString(text);
    // Example: "a\r\nb\rc" shows as "a\nb\nc". \r\n is replaced first, so it gives one break, not
    // two.
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

void Label::Text(const String& text) {
    // Keeps a copy made through UTF-8.
    text_ = String::FromUtf8(text.ToUtf8());
    static_cast<LabelWidget*>(Widget())->SetFullText(ShownText(text));
}

void Label::Multiline(bool value) {
    multiline_ = value;
    auto* w = static_cast<LabelWidget*>(Widget());
    w->setWordWrap(value);
    // Fits the text again, because turning wrap on or off changes whether lines get cut.
    w->SetFullText(ShownText(text_));
    // Applies the alignment again, because its vertical part depends on multiline_.
    TextAlignment(TextControl::TextAlignment());
}

void Label::Selectable(bool value) {
    static_cast<QLabel*>(Widget())->setTextInteractionFlags(value ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void Label::TextAlignment(std::int64_t alignment) {
    TextControl::TextAlignment(alignment);
    const Qt::Alignment horizontal = HorizontalAlignment(alignment);
    // A one-line label stands in the middle of its height, as native labels do.
    static_cast<QLabel*>(Widget())->setAlignment(horizontal | (multiline_ ? Qt::AlignTop : Qt::AlignVCenter));
}

void Label::TextColor(Color color) { TextControl::TextColor(color); }

// ---- PushButton -----------------------------------------------------------------

PushButton::PushButton() : TextControl(new QPushButton) {
    auto* button = static_cast<QPushButton*>(Widget());
    // Stops the button becoming a dialog default just by taking focus. Only Default() makes it the
    // one Return presses.
    button->setAutoDefault(false);
    // The button is the connection's context, so the connection is dropped along with the widget.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        Guarded("handling the Action event of " + Name(), [&] { Action.Raise(*this); });
    });
}

PushButton::~PushButton() = default;

const PropertyTable& PushButton::ClassProperties() {
    using P = Props<PushButton>;
    static const PropertyTable table(&TextControl::ClassProperties(), {
        P::String("Caption", [](PushButton& c, const String& v) { c.Caption(v); }),
        P::Boolean("Default", [](PushButton& c, bool v) { c.Default(v); }),
        P::Boolean("Cancel", [](PushButton& c, bool v) { c.Cancel(v); }),
        P::EnumInteger("MacButtonStyle", [](PushButton& c, std::int64_t v) { c.MacButtonStyle(v); }),
    });
    return table;
}

String PushButton::Caption() const { return FromQString(static_cast<QPushButton*>(Widget())->text()); }
void PushButton::Caption(const String& caption) { static_cast<QPushButton*>(Widget())->setText(ToQString(caption)); }

void PushButton::Default(bool value) {
    default_ = value;
    static_cast<QPushButton*>(Widget())->setDefault(value);
}

// click() emits clicked, so Action is raised just as for a user's press.
void PushButton::Push() { static_cast<QPushButton*>(Widget())->click(); }

// ---- Canvas -------------------------------------------------------------------

namespace {
class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas* owner) : owner_(owner) {}
    Canvas* owner_;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!owner_)
            return;
        QPainter painter(this);
        Graphics g(painter, width(), height());
        std::vector<Rect> areas;
        // The region can hold several rectangles. Each is passed on, so a handler may redraw only
        // those areas.
        for (const QRect& r : event->region())
            areas.push_back({r.x(), r.y(), r.width(), r.height()});
        Canvas* canvas = owner_;
        Guarded("painting " + canvas->Name(), [&] { canvas->Paint.Raise(*canvas, g, areas); });
    }
};
} // namespace

Canvas::Canvas() : RectControl(new CanvasWidget(this)) { MarkDrawnControl(Widget(), QAccessible::Graphic, QString()); }

Canvas::~Canvas() {
    if (auto* w = static_cast<CanvasWidget*>(Widget()))
        w->owner_ = nullptr;
}

const PropertyTable& Canvas::ClassProperties() {
    using P = Props<Canvas>;
    static const PropertyTable table(&RectControl::ClassProperties(), {
        P::Boolean("DoubleBuffer", [](Canvas& c, bool v) { c.DoubleBuffer(v); }),
        P::Boolean("AllowFocus", [](Canvas& c, bool v) { c.AllowFocus(v); }),
        P::Boolean("AllowTabs", [](Canvas& c, bool v) { c.AllowTabs(v); }),
    });
    return table;
}

// ---- Rectangle ----------------------------------------------------------------

class RectangleWidget : public QWidget {
public:
    explicit RectangleWidget(Rectangle* owner) : owner_(owner) {}
    Rectangle* owner_;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!owner_)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(owner_->fillColor_));
        // Thickness is rounded to whole pixels: 1.4 draws 1, 1.6 draws 2, and under 0.5 draws no
        // border.
        const int border = int(owner_->borderThickness_ + 0.5);
        if (border > 0) {
            const QColor topLeft = ToQColor(owner_->topLeftColor_);
            const QColor bottomRight = ToQColor(owner_->bottomRightColor_);
            painter.fillRect(0, 0, width(), border, topLeft);
            painter.fillRect(0, 0, border, height(), topLeft);
            // The bottom and right strips are painted last, so the top-right and bottom-left
            // corners take the bottom-right colour.
            painter.fillRect(0, height() - border, width(), border, bottomRight);
            painter.fillRect(width() - border, 0, border, height(), bottomRight);
        }
    }
};

Rectangle::Rectangle() : RectControl(new RectangleWidget(this)) {
    MarkDrawnControl(Widget(), QAccessible::Pane, QString());
}

Rectangle::~Rectangle() {
    if (auto* w = static_cast<RectangleWidget*>(Widget()))
        w->owner_ = nullptr;
}

const PropertyTable& Rectangle::ClassProperties() {
    using P = Props<Rectangle>;
    static const PropertyTable table(&RectControl::ClassProperties(), {
        P::Color("FillColor", [](Rectangle& c, Color v) { c.FillColor(v); }),
        P::Color("TopLeftColor", [](Rectangle& c, Color v) { c.TopLeftColor(v); }),
        P::Color("BottomRightColor", [](Rectangle& c, Color v) { c.BottomRightColor(v); }),
        P::Double("BorderThickness", [](Rectangle& c, double v) { c.BorderThickness(v); }),
    });
    return table;
}

// Each setter stores the value and schedules a repaint, since paintEvent reads these fields
// directly.
void Rectangle::FillColor(Color color) { fillColor_ = color; Invalidate(); }
void Rectangle::TopLeftColor(Color color) { topLeftColor_ = color; Invalidate(); }
void Rectangle::BottomRightColor(Color color) { bottomRightColor_ = color; Invalidate(); }
void Rectangle::BorderThickness(double value) { borderThickness_ = value; Invalidate(); }

// ---- Separator -------------------------------------------------------------------

namespace {
class SeparatorWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor dark = palette().color(QPalette::Mid);
        const QColor light = palette().color(QPalette::Light);
        // A square control counts as vertical.
        if (height() >= width()) {
            const int x = width() / 2;
            // A dark line with a light one beside it, both inset 2 pixels from each end. Example:
            // a 100×4 control draws rows 2 and 3, from x 2 to 97.
            painter.fillRect(x, 2, 1, height() - 4, dark);
            painter.fillRect(x + 1, 2, 1, height() - 4, light);
        } else {
            const int y = height() / 2;
            painter.fillRect(2, y, width() - 4, 1, dark);
            painter.fillRect(2, y + 1, width() - 4, 1, light);
        }
    }
};
} // namespace

Separator::Separator() : RectControl(new SeparatorWidget) {
    MarkDrawnControl(Widget(), QAccessible::Separator, QString());
}
Separator::~Separator() = default;

// ---- ImageWell --------------------------------------------------------------------

namespace {
class ImageWellWidget : public QWidget {
public:
    std::shared_ptr<Picture> picture;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!picture)
            return;
        QPainter painter(this);
        const QImage& image = picture->Image();
        // Uses the device-independent size, so a high-DPI image is drawn at its logical size.
        const QSize size = image.deviceIndependentSize().toSize();
        // Example: a 60×20 image in a 100×50 well lands at (20, 15). A bigger image gets negative
        // offsets and is clipped on all sides.
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
};
} // namespace

ImageWell::ImageWell() : RectControl(new ImageWellWidget) {
    MarkDrawnControl(Widget(), QAccessible::Graphic, QString());
}
ImageWell::~ImageWell() = default;

void ImageWell::Image(std::shared_ptr<Picture> picture) {
    image_ = picture;
    // The control and the widget share ownership of the picture.
    static_cast<ImageWellWidget*>(Widget())->picture = std::move(picture);
    Invalidate();
}

} // namespace platform
