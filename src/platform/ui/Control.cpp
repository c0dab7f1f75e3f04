/*
 * Provides the Qt side of the control classes: string, colour, cursor and font conversions,
 * anchoring of child controls to their parent's edges, and the Control, RectControl and
 * TextControl members that forward to the wrapped widget. Each control holds its widget through a
 * QPointer, so Widget() returns null once Qt has deleted it. An AnchorHost is attached once per
 * parent widget, watches its resize events and moves or stretches the locked controls from the
 * edge gaps that RememberGaps stores after each SetBounds or reparenting. Hiding or disabling a
 * focused control records on its window that the focus was let go, so the next control made usable
 * there takes it.
 */
#include "platform/ui/Control.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "platform/ui/Internal.h"
#include "platform/ui/Window.h"

namespace platform {

// ---- conversions --------------------------------------------------------

QString ToQString(const String& text) { return text.ToQString(); }
String FromQString(const QString& text) { return String::FromQString(text); }
QString QStringFromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Transparency is the inverse of alpha: 0 gives an opaque 255, and for example 100 gives 155.
QColor ToQColor(Color color) {
    return QColor(color.Red(), color.Green(), color.Blue(), 255 - color.Transparency());
}

// Any cursor not listed, StandardPointer included, maps to the arrow.
Qt::CursorShape ToShape(Cursor cursor) {
    switch (cursor) {
    case Cursor::IBeam: return Qt::IBeamCursor;
    case Cursor::Wait: return Qt::WaitCursor;
    case Cursor::StandardPointer: break;
    }
    return Qt::ArrowCursor;
}

// Black text and white base count as not designed: callers then use the palette's own colours
// instead.
bool IsDefaultTextColor(Color color) { return color == Color::RGB(0, 0, 0); }
bool IsDefaultBaseColor(Color color) { return color == Color::RGB(0xFF, 0xFF, 0xFF); }

namespace {

// A family counts as fixed-pitch by name alone when it contains one of these words in any case, so
// a name like "Liberation Mono" matches.
bool IsFixedPitchName(const QString& family) {
    for (const char* kind : {"Consolas", "Courier", "Mono", "Console"})
        if (family.contains(QLatin1String(kind), Qt::CaseInsensitive))
            return true;
    return false;
}

// The system's fixed-width font at `pointSize`.
QFont SystemFixedFont(double pointSize) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Not every platform names a fixed font: then the first fixed-pitch family
    // there is, looked for once (the scan asks every family).
    static const QString firstFixed = [&fixed] {
        if (QFontInfo(fixed).fixedPitch())
            return QString();
        const QStringList families = QFontDatabase::families();
        const auto it = std::find_if(families.begin(), families.end(),
                                     [](const QString& f) { return QFontDatabase::isFixedPitch(f); });
        return it != families.end() ? *it : QString();
    }();
    if (!firstFixed.isEmpty())
        fixed.setFamily(firstFixed);
    fixed.setPointSizeF(pointSize);
    return fixed;
}

} // namespace

// "System" or an empty name takes the application font unchanged, "SmallSystem" takes it at 85%
// (10 pt becomes 8.5 pt), and any other family is used only when Qt resolves it to that same name;
// otherwise the application font stays, or the system fixed font when the name looks fixed-pitch.
// A size of zero or below keeps the size chosen so far.
QFont MakeFont(const String& name, double size, bool bold, bool italic, bool underline) {
    const QString family = ToQString(name);
    QFont font = QApplication::font();
    if (family.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 || family.isEmpty()) {
        // the application font as it is
    } else if (family.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0) {
        font.setPointSizeF(font.pointSizeF() * 0.85);
    } else {
        QFont wanted(family);
        wanted.setPointSizeF(font.pointSizeF());
        if (QFontInfo(wanted).family().compare(family, Qt::CaseInsensitive) == 0)
            font = wanted;
        else if (IsFixedPitchName(family))
            font = SystemFixedFont(font.pointSizeF()); // the family is missing: keep its kind
    }
    if (size > 0)
        font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

// ---- anchoring ----------------------------------------------------------

AnchorHost::AnchorHost(QWidget* host) : QObject(host), host_(host), last_(host->size()) {
    // The filter routes the host's resize events to Sync; being a QObject child of the host, the
    // AnchorHost is deleted together with it.
    host->installEventFilter(this);
}

namespace {
// The host's AnchorHost, kept as a property (it is a child object of the host, so both go together).
constexpr const char* kAnchorHost = "platformAnchorHost";
// The pointer is kept as void* in a dynamic property; a host without one, or a null host, yields
// null.
AnchorHost* ExistingHost(QWidget* host) {
    return host ? static_cast<AnchorHost*>(host->property(kAnchorHost).value<void*>()) : nullptr;
}
} // namespace

// Makes at most one AnchorHost per host widget and records it, so later calls and Find return the
// same object; the host must not be null here.
AnchorHost* AnchorHost::For(QWidget* host) {
    if (auto* existing = ExistingHost(host))
        return existing;
    auto* made = new AnchorHost(host);
    host->setProperty(kAnchorHost, QVariant::fromValue(static_cast<void*>(made)));
    return made;
}

AnchorHost* AnchorHost::Find(QWidget* host) { return ExistingHost(host); }

void AnchorHost::Add(RectControl* control) {
    // Syncing first takes up any size change that happened before this control joined, without
    // moving it, so its gaps, just measured at the current size, apply from here on.
    Sync();
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
}

void AnchorHost::Remove(RectControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// Works only when the host's size differs from the last one seen. For example, with host width
// 400, rightGap_ 20, x 300 and width 50: locked right only moves the control to x 330, while
// locked left and right stretches it to width 400 - 20 - 300 = 80, never below 0.
void AnchorHost::Sync() {
    if (!host_)
        return;
    const QSize now = host_->size();
    if (now == last_)
        return;
    last_ = now;
    // From the remembered distances, not from the last step: a parent squeezed to
    // nothing and grown again gives every control back its designed place.
    const auto controls = controls_; // a move may add or remove controls
    for (RectControl* control : controls) {
        QWidget* w = control->Widget();
        if (!w || (!control->LockRight() && !control->LockBottom()))
            continue;
        QRect r = w->geometry();
        if (control->LockRight()) {
            if (control->LockLeft())
                r.setWidth(std::max(0, now.width() - control->rightGap_ - r.x()));
            else
                r.moveLeft(now.width() - control->rightGap_ - r.width());
        }
        if (control->LockBottom()) {
            if (control->LockTop())
                r.setHeight(std::max(0, now.height() - control->bottomGap_ - r.y()));
            else
                r.moveTop(now.height() - control->bottomGap_ - r.height());
        }
        // ApplyBounds, not SetBounds, so the remembered gaps stay as designed instead of being
        // measured again from a clamped size; it also syncs this control's own children.
        if (r != w->geometry())
            control->ApplyBounds(r.x(), r.y(), r.width(), r.height());
    }
}

bool AnchorHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize)
        Sync();
    // Never consumes the event, so the host still handles its own resize.
    return false;
}

// ---- Control ------------------------------------------------------------

struct Control::Impl {
    // The QPointer turns null when Qt deletes the widget elsewhere, for instance together with its
    // parent.
    QPointer<QWidget> widget;
    bool enabled = true;
};

Control::Control(QWidget* widget) : impl_(std::make_unique<Impl>()) {
    impl_->widget = widget;
}

Control::~Control() {
    // Only a widget that still exists is deleted, so one already removed with its parent is not
    // freed a second time.
    if (impl_->widget)
        delete impl_->widget.data();
}

QWidget* Control::Widget() const { return impl_->widget.data(); }

const PropertyTable& Control::ClassProperties() {
    using P = Props<Control>;
    static const PropertyTable table(&Object::ClassProperties(), {
        P::String("Name", [](Control& c, const String& v) { c.Name(v.View()); }),
        P::Integer("Index", [](Control& c, std::int64_t v) { c.Index(v); }),
        P::Boolean("Visible", [](Control& c, bool v) { c.Visible(v); }),
        P::Boolean("Enabled", [](Control& c, bool v) { c.Enabled(v); }),
        P::String("InitialParent", [](Control& c, const String& v) { c.InitialParent(v); }),
        P::Integer("TabPanelIndex", [](Control& c, std::int64_t v) { c.TabPanelIndex(v); }),
        P::Boolean("AllowAutoDeactivate", [](Control& c, bool v) { c.AllowAutoDeactivate(v); }),
    });
    return table;
}

namespace {

// Window property set when hiding or disabling let the focus go; cleared once a control made
// usable takes it.
constexpr const char* kFocusLetGo = "platformFocusLetGo";

bool Within(const QWidget* w, const QWidget* root) { return w && (w == root || root->isAncestorOf(w)); }

// The first control of `root`, itself included, that a click could give the focus.
QWidget* FocusTakerIn(QWidget* root) {
    const auto takes = [](const QWidget* w) {
        // A widget that forwards its focus to a proxy is skipped, as are hidden, disabled and
        // tab-only widgets.
        return !w->focusProxy() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus);
    };
    if (takes(root))
        return root;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (takes(child))
            return child;
    return nullptr;
}

// Shows or enables `w` through `set` (QWidget::setVisible or setEnabled), or
// hides or disables it. Qt moves the focus from a control it hides or disables
// on to the next control that takes it; where there is none, the focus stays on
// a hidden control (keys would edit a text that nobody sees) or goes nowhere.
// Either way it is let go, and the next control that shows or is enabled in the
// window takes it.
void SetUsable(QWidget* w, bool usable, void (QWidget::*set)(bool)) {
    QWidget* window = w->window();
    if (usable) {
        (w->*set)(true);
        // The focus is handed over only if the window let it go earlier and nothing holds it now;
        // if nothing in `w` takes it, the flag stays set for the next control.
        if (!window->property(kFocusLetGo).toBool() || window->focusWidget())
            return;
        if (QWidget* taker = FocusTakerIn(w)) {
            window->setProperty(kFocusLetGo, false);
            taker->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Hiding or disabling matters only when the focus was on `w` or inside it; if Qt moved it
    // outside, nothing more is done.
    const bool held = Within(window->focusWidget(), w);
    (w->*set)(false);
    QWidget* now = window->focusWidget();
    if (!held || (now && !Within(now, w)))
        return;
    // The focus is left on a hidden or disabled widget, or nowhere: clear it and record the
    // let-go.
    if (now)
        now->clearFocus();
    window->setProperty(kFocusLetGo, true);
}

} // namespace

void Control::Visible(bool value) {
    // The value is kept so InitialParent can apply it once the widget has a parent.
    visible_ = value;
    // A widget without a parent would become a window of its own: it shows once placed.
    QWidget* w = Widget();
    if (!w || !w->parentWidget())
        return;
    SetUsable(w, value, &QWidget::setVisible);
}

bool Control::Enabled() const { return impl_->enabled; }

void Control::Enabled(bool value) {
    // Stored even without a widget, so Enabled() still reports it.
    impl_->enabled = value;
    QWidget* w = Widget();
    if (!w)
        return;
    SetUsable(w, value, &QWidget::setEnabled);
}

// An empty name or no owner does nothing; an unknown name, or the control naming itself, throws
// NilObjectException. A RectControl leaves the old parent's anchoring and joins the new one with
// gaps measured there.
void Control::InitialParent(const String& parentName) {
    if (parentName.IsEmpty() || !owner_)
        return;
    Control* parent = owner_->_ControlByName(parentName.View());
    if (!parent || parent == this)
        throw NilObjectException("InitialParent: no control named \"" + parentName.ToStdString() + "\"");
    QWidget* w = Widget();
    QWidget* host = parent->Widget();
    if (!w || !host)
        return;
    auto* rect = dynamic_cast<RectControl*>(this);
    if (rect && w->parentWidget())
        AnchorHost::For(w->parentWidget())->Remove(rect);
    // The same numbers are reused, so the position relative to the new parent equals the one it
    // had in the old parent.
    const QRect geometry = w->geometry();
    w->setParent(host);
    w->setGeometry(geometry);
    // setParent hides the widget, so visibility is restored from the stored value.
    w->setVisible(visible_);
    if (rect) {
        rect->RememberGaps();
        AnchorHost::For(host)->Add(rect);
    }
}

// Walks up through owning controls until a Window; an owner that is neither a Window nor a Control
// ends the walk with null.
Window* Control::TrueWindow() const {
    const FormOwner* owner = owner_;
    while (owner) {
        if (auto* window = dynamic_cast<const Window*>(owner))
            return const_cast<Window*>(window);
        auto* control = dynamic_cast<const Control*>(owner);
        owner = control ? control->owner_ : nullptr;
    }
    return nullptr;
}

void Control::AccessibleName(const String& name) {
    accessibleName_ = name;
    if (QWidget* w = Widget()) {
        w->setAccessibleName(ToQString(name));
        // The focus proxy is the widget that actually takes the focus, so it gets the same name.
        if (QWidget* proxy = w->focusProxy())
            proxy->setAccessibleName(ToQString(name));
    }
}

void Control::MouseCursor(Cursor cursor) {
    if (QWidget* w = Widget()) {
        w->setCursor(ToShape(cursor));
        // Children that set a cursor of their own are overwritten as well; the rest inherit it
        // from `w`.
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->testAttribute(Qt::WA_SetCursor))
                child->setCursor(ToShape(cursor));
    }
}

std::int64_t Control::Handle() const {
    QWidget* w = Widget();
    // winId() makes Qt create a native window for the widget if it has none yet; without a widget
    // the handle is 0.
    return w ? static_cast<std::int64_t>(w->winId()) : 0;
}

// ---- RectControl ----------------------------------------------------------

RectControl::RectControl(QWidget* widget) : Control(widget) {}

RectControl::~RectControl() {
    // Leaving the parent's AnchorHost keeps Sync from reaching a destroyed control; Find avoids
    // creating a host only to remove from it.
    if (QWidget* w = Widget(); w && w->parentWidget())
        if (auto* host = AnchorHost::Find(w->parentWidget()))
            host->Remove(this);
}

const PropertyTable& RectControl::ClassProperties() {
    using P = Props<RectControl>;
    static const PropertyTable table(&Control::ClassProperties(), {
        P::Integer("Left", [](RectControl& c, std::int64_t v) { c.Left(v); }),
        P::Integer("Top", [](RectControl& c, std::int64_t v) { c.Top(v); }),
        P::Integer("Width", [](RectControl& c, std::int64_t v) { c.Width(v); }),
        P::Integer("Height", [](RectControl& c, std::int64_t v) { c.Height(v); }),
        P::Boolean("LockLeft", [](RectControl& c, bool v) { c.LockLeft(v); }),
        P::Boolean("LockTop", [](RectControl& c, bool v) { c.LockTop(v); }),
        P::Boolean("LockRight", [](RectControl& c, bool v) { c.LockRight(v); }),
        P::Boolean("LockBottom", [](RectControl& c, bool v) { c.LockBottom(v); }),
        P::Integer("TabIndex", [](RectControl& c, std::int64_t v) { c.TabIndex(v); }),
        P::Boolean("TabStop", [](RectControl& c, bool v) { c.TabStop(v); }),
        P::String("Tooltip", [](RectControl& c, const String& v) { c.Tooltip(v); }),
        P::Boolean("Transparent", [](RectControl& c, bool v) { c.Transparent(v); }),
        P::Boolean("AllowFocusRing", [](RectControl& c, bool v) { c.AllowFocusRing(v); }),
    });
    return table;
}

// Without a widget, every coordinate reads as 0.
std::int64_t RectControl::Left() const { return Widget() ? Widget()->x() : 0; }
std::int64_t RectControl::Top() const { return Widget() ? Widget()->y() : 0; }
std::int64_t RectControl::Width() const { return Widget() ? Widget()->width() : 0; }
std::int64_t RectControl::Height() const { return Widget() ? Widget()->height() : 0; }

// The path for designed positions: the gaps to the parent's right and bottom edges are measured
// again after each change.
void RectControl::SetBounds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    ApplyBounds(left, top, width, height);
    RememberGaps();
}

void RectControl::RememberGaps() {
    QWidget* w = Widget();
    if (!w || !w->parentWidget())
        return;
    const QSize parent = w->parentWidget()->size();
    // Gaps go negative when the control sticks out past the parent: a parent 300 wide with x 280
    // and width 50 gives a rightGap_ of -30.
    rightGap_ = parent.width() - (w->x() + w->width());
    bottomGap_ = parent.height() - (w->y() + w->height());
}

void RectControl::ApplyBounds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    QWidget* w = Widget();
    if (!w)
        return;
    // Negative sizes are clamped to 0 and the 64-bit values are narrowed to int.
    w->setGeometry(int(left), int(top), int(std::max<std::int64_t>(0, width)), int(std::max<std::int64_t>(0, height)));
    // Children follow at once, also while hidden (Qt would resize them only when shown).
    if (auto* host = AnchorHost::Find(w))
        host->Sync();
}

// Each single setter reads the other three from the widget and goes through SetBounds, so the gaps
// are measured again.
void RectControl::Left(std::int64_t value) { SetBounds(value, Top(), Width(), Height()); }
void RectControl::Top(std::int64_t value) { SetBounds(Left(), value, Width(), Height()); }
void RectControl::Width(std::int64_t value) { SetBounds(Left(), Top(), value, Height()); }
void RectControl::Height(std::int64_t value) { SetBounds(Left(), Top(), Width(), value); }

void RectControl::TabIndex(std::int64_t value) { tabIndex_ = value; }

void RectControl::TabStop(bool value) {
    tabStop_ = value;
    QWidget* w = Widget();
    if (w && w->focusProxy())
        w = w->focusProxy();
    // Turning the tab stop off leaves the focusable widget, or its proxy, with click focus only,
    // and one with no focus keeps none; turning it on changes no policy.
    if (w && !value)
        w->setFocusPolicy(w->focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
}

void RectControl::Tooltip(const String& text) {
    tooltip_ = text;
    if (QWidget* w = Widget())
        w->setToolTip(ToQString(text));
}

void RectControl::Transparent(bool value) { transparent_ = value; }

// update() schedules a paint for later, while Refresh's repaint() paints at once.
void RectControl::Invalidate() {
    if (QWidget* w = Widget())
        w->update();
}

void RectControl::Refresh() {
    if (QWidget* w = Widget())
        w->repaint();
}

// ---- TextControl ------------------------------------------------------------

const PropertyTable& TextControl::ClassProperties() {
    using P = Props<TextControl>;
    static const PropertyTable table(&RectControl::ClassProperties(), {
        P::Boolean("Bold", [](TextControl& c, bool v) { c.Bold(v); }),
        P::Boolean("Italic", [](TextControl& c, bool v) { c.Italic(v); }),
        P::Boolean("Underline", [](TextControl& c, bool v) { c.Underline(v); }),
        P::String("FontName", [](TextControl& c, const String& v) { c.FontName(v); }),
        P::Single("FontSize", [](TextControl& c, double v) { c.FontSize(v); }),
        P::EnumByte("FontUnit", [](TextControl& c, std::int64_t v) { c.FontUnit(v); }),
        P::Color("TextColor", [](TextControl& c, Color v) { c.TextColor(v); }),
        P::EnumInteger("TextAlignment", [](TextControl& c, std::int64_t v) { c.TextAlignment(v); }),
    });
    return table;
}

// Each font setter stores its value and rebuilds the whole font, so the order in which the form
// sets them does not matter.
void TextControl::Bold(bool value) { bold_ = value; ApplyFont(); }
void TextControl::Italic(bool value) { italic_ = value; ApplyFont(); }
void TextControl::Underline(bool value) { underline_ = value; ApplyFont(); }
void TextControl::FontName(const String& name) { fontName_ = name; ApplyFont(); }
void TextControl::FontSize(double size) { fontSize_ = size; ApplyFont(); }

namespace {
// Relative luminance with the sRGB gamma curve, from channels in 0 to 1: white gives 1 and black
// 0.
double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

// Black means no designed colour, so the palette text is used. Otherwise the designed colour
// stands when its contrast ratio with the ground is at least 3; pure blue on black gives (0.0722 +
// 0.05) / 0.05 ≈ 2.44, so it is mixed halfway with the palette text and keeps its alpha.
QColor ReadableTextColor(Color designed, QPalette::ColorRole textRole, QPalette::ColorRole groundRole) {
    const QPalette palette = QApplication::palette();
    if (IsDefaultTextColor(designed))
        return palette.color(textRole);
    const QColor wanted = ToQColor(designed);
    const QColor ground = palette.color(groundRole);
    const double a = Luminance(wanted) + 0.05, b = Luminance(ground) + 0.05;
    if (std::max(a, b) / std::min(a, b) >= 3.0)
        return wanted;
    // A colour designed for a light ground that vanishes on a dark one: halfway to the palette's text.
    const QColor text = palette.color(textRole);
    return QColor((wanted.red() + text.red()) / 2, (wanted.green() + text.green()) / 2,
                  (wanted.blue() + text.blue()) / 2, wanted.alpha());
}

void TextControl::TextColor(Color color) {
    textColor_ = color;
    if (QWidget* w = Widget()) {
        // WindowText is checked against Window and Text against Base; both use the application
        // palette as it is at this call, and a later scheme change does not recompute them.
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, ReadableTextColor(color, QPalette::WindowText, QPalette::Window));
        palette.setColor(QPalette::Text, ReadableTextColor(color, QPalette::Text, QPalette::Base));
        w->setPalette(palette);
    }
}

// Only stored; no alignment is set on the widget here.
void TextControl::TextAlignment(std::int64_t alignment) { textAlignment_ = alignment; }

// Without a widget the font settings are only stored.
void TextControl::ApplyFont() {
    if (QWidget* w = Widget())
        w->setFont(MakeFont(fontName_, fontSize_, bold_, italic_, underline_));
}

} // namespace platform
