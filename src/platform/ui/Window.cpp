/*
 * Backs each platform Window with a Qt main window. WindowWidget is the top-level widget and
 * passes close, paint and activation back to its Window. Window::Impl holds that widget, the menu
 * handlers, the running modal loop and the designed content size. Setters record designed values,
 * and Open applies them when the window first opens, sizing the frame so the content area below
 * the menu bar and toolbars is Width x Height. AfterBuild schedules Open for the next event-loop
 * pass, and Close hides the window, ends its modal loop, drops it from the window registry and may
 * quit the application.
 */
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>

#include "platform/data/String.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Internal.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ModalSeam.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UnhandledException.h"

namespace platform {

// Top-level widget of a Window. The Window's destructor clears owner_, so events that arrive
// afterwards are not passed to a destroyed object.
class WindowWidget : public QMainWindow {
public:
    explicit WindowWidget(Window* owner) : owner_(owner) {
        // Closing only hides the widget. The Window's destructor deletes it, so a closed Window
        // can still be read.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* content = new QWidget(this);
        content->setObjectName(QStringLiteral("content"));
        // The content area paints no background of its own, so the colour filled by paintEvent
        // shows through it.
        content->setAutoFillBackground(false);
        setCentralWidget(content);
    }
    Window* owner_;

protected:
    void closeEvent(QCloseEvent* event) override {
        // Asked while a command works aside: the window closes once the command has finished.
        if (WorkingAside()) {
            event->ignore();
            WhenNotBusy(this, [this] { close(); });
            return;
        }
        event->accept();
        // A close from the window system reaches the Window here. It is skipped once the Window is
        // already closed, or when owner_ has been cleared by destruction.
        if (owner_ && !owner_->closed_)
            owner_->Close();
    }
    void paintEvent(QPaintEvent* event) override {
        // With a background colour set, the whole frame is filled with it, and the default
        // QMainWindow painting is skipped.
        if (owner_ && owner_->hasBackgroundColor_) {
            QPainter painter(this);
            const Color color = owner_->backgroundColor_;
            painter.fillRect(rect(), ToQColor(color));
            return;
        }
        QMainWindow::paintEvent(event);
    }
    void changeEvent(QEvent* event) override {
        // Each activation moves the Window to the end of the shown-windows list, so it becomes the
        // most recent target for commands.
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && owner_)
            NoteWindowShown(owner_);
        QMainWindow::changeEvent(event);
    }
};

// contentWidth and contentHeight are the designed content size that Open applies. The setters
// clamp maxWidth and maxHeight to Qt's limit. placed records an explicit Left or Top, so
// PlaceOnScreen leaves the position alone.
struct Window::Impl {
    WindowWidget* widget = nullptr;
    std::map<std::string, std::function<bool()>> menuHandlers; // lower-case names
    // Points at RunModal's stack-allocated loop only while that loop runs. Close quits the loop
    // through it, and while it is set Open shows the window even when Visible is false.
    QEventLoop* modalLoop = nullptr;
    QMenuBar* menuBar = nullptr;
    int contentWidth = 300, contentHeight = 300;
    int maxWidth = 32000, maxHeight = 32000;
    bool menuBarVisible = true;
    bool placed = false;
};

// Both the content widget and the frame start at the designed 300 x 300. Open later adds the
// height of the bars to the frame.
Window::Window() : impl_(std::make_unique<Impl>()) {
    Runtime::Ensure();
    impl_->widget = new WindowWidget(this);
    impl_->widget->centralWidget()->resize(impl_->contentWidth, impl_->contentHeight);
    impl_->widget->resize(impl_->contentWidth, impl_->contentHeight);
}

// The Window leaves the shown-windows list first, so no command is sent to a window being
// destroyed. Clearing owner_ stops events raised while hiding from reaching this object.
Window::~Window() {
    ForgetWindow(this);
    if (impl_->widget) {
        impl_->widget->owner_ = nullptr;
        impl_->widget->hide();
    }
    // Controls go before the widget that holds them.
    DestroyControls();
    // Deleting the widget also deletes its Qt children, such as the menu bar and the key
    // shortcuts.
    delete impl_->widget;
}

QWidget* Window::Widget() const { return impl_->widget; }
QWidget* Window::ContentWidget() const { return impl_->widget->centralWidget(); }

// One table per class, built on first use and chained to Object's properties. Each entry forwards
// a designed value to the setter of the same name, including setters that do nothing.
const PropertyTable& Window::ClassProperties() {
    using P = Props<Window>;
    static const PropertyTable table(&Object::ClassProperties(), {
        P::Integer("Left", [](Window& w, std::int64_t v) { w.Left(v); }),
        P::Integer("Top", [](Window& w, std::int64_t v) { w.Top(v); }),
        P::Integer("Width", [](Window& w, std::int64_t v) { w.Width(v); }),
        P::Integer("Height", [](Window& w, std::int64_t v) { w.Height(v); }),
        P::Integer("MinimumWidth", [](Window& w, std::int64_t v) { w.MinimumWidth(v); }),
        P::Integer("MinimumHeight", [](Window& w, std::int64_t v) { w.MinimumHeight(v); }),
        P::Integer("MaximumWidth", [](Window& w, std::int64_t v) { w.MaximumWidth(v); }),
        P::Integer("MaximumHeight", [](Window& w, std::int64_t v) { w.MaximumHeight(v); }),
        P::EnumInteger("Type", [](Window& w, std::int64_t v) { w.Type(v); }),
        P::String("Title", [](Window& w, const String& v) { w.Title(v); }),
        P::Boolean("HasCloseButton", [](Window& w, bool v) { w.HasCloseButton(v); }),
        P::Boolean("HasMaximizeButton", [](Window& w, bool v) { w.HasMaximizeButton(v); }),
        P::Boolean("HasMinimizeButton", [](Window& w, bool v) { w.HasMinimizeButton(v); }),
        P::Boolean("HasFullScreenButton", [](Window& w, bool v) { w.HasFullScreenButton(v); }),
        P::Boolean("Resizeable", [](Window& w, bool v) { w.Resizeable(v); }),
        P::Boolean("Composite", [](Window& w, bool v) { w.Composite(v); }),
        P::Integer("MacProcId", [](Window& w, std::int64_t v) { w.MacProcId(v); }),
        P::Boolean("FullScreen", [](Window& w, bool v) { w.FullScreen(v); }),
        P::EnumInteger("DefaultLocation", [](Window& w, std::int64_t v) { w.DefaultLocation(v); }),
        P::Boolean("Visible", [](Window& w, bool v) { w.Visible(v); }),
        P::Boolean("HasBackgroundColor", [](Window& w, bool v) { w.HasBackgroundColor(v); }),
        P::Color("BackgroundColor", [](Window& w, Color v) { w.BackgroundColor(v); }),
        P::Boolean("MenuBarVisible", [](Window& w, bool v) { w.MenuBarVisible(v); }),
        P::Boolean("LiveResize", [](Window& w, bool v) { w.LiveResize(v); }),
    });
    return table;
}

namespace {
// Height taken by the menu bar and toolbars above the content.
int FrameExtraHeight(QMainWindow* w) {
    // Only bars that are not hidden count. For example, a 22-pixel menu bar plus one 30-pixel
    // toolbar gives 52.
    int extra = 0;
    if (QWidget* bar = w->menuWidget(); bar && !bar->isHidden())
        extra += bar->sizeHint().height();
    // Only direct children count, so toolbars nested inside the content area are not added.
    for (QToolBar* toolbar : w->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!toolbar->isHidden())
            extra += toolbar->sizeHint().height();
    return extra;
}
} // namespace

std::int64_t Window::Left() const { return impl_->widget->x(); }
std::int64_t Window::Top() const { return impl_->widget->y(); }
// Setting either coordinate marks the window as placed, so Open keeps this position instead of
// calling PlaceOnScreen.
void Window::Left(std::int64_t value) { impl_->widget->move(int(value), impl_->widget->y()); impl_->placed = true; }
void Window::Top(std::int64_t value) { impl_->widget->move(impl_->widget->x(), int(value)); impl_->placed = true; }

// Reads the actual content area, which can differ from the designed size before the window opens
// and its bars are laid out.
std::int64_t Window::Width() const { return ContentWidget()->width(); }
std::int64_t Window::Height() const { return ContentWidget()->height(); }

// Records the designed width, then resizes the content and the frame to it; width needs no
// allowance for the bars. Anchored controls then follow the new size.
void Window::Width(std::int64_t value) {
    impl_->contentWidth = int(value);
    ContentWidget()->resize(int(value), ContentWidget()->height());
    impl_->widget->resize(int(value), impl_->widget->height());
    AnchorHost::For(ContentWidget())->Sync();
}

void Window::Height(std::int64_t value) {
    impl_->contentHeight = int(value);
    ContentWidget()->resize(ContentWidget()->width(), int(value));
    // The frame grows by the height of the bars so the content keeps the requested height. For
    // example, 400 with a 24-pixel menu bar makes a 424-pixel frame.
    impl_->widget->resize(impl_->widget->width(), int(value) + FrameExtraHeight(impl_->widget));
    AnchorHost::For(ContentWidget())->Sync();
}

// Minimum sizes are only stored here and take effect in Open.
void Window::MinimumWidth(std::int64_t value) { minWidth_ = value; }
void Window::MinimumHeight(std::int64_t value) { minHeight_ = value; }
// Clamped to QWIDGETSIZE_MAX so that any 64-bit value fits the int and is accepted by
// setMaximumSize in Open.
void Window::MaximumWidth(std::int64_t value) { impl_->maxWidth = int(std::min<std::int64_t>(value, QWIDGETSIZE_MAX)); }
void Window::MaximumHeight(std::int64_t value) { impl_->maxHeight = int(std::min<std::int64_t>(value, QWIDGETSIZE_MAX)); }


// Rebuilds the type and button flags from the stored values each time. The button setters call it
// with the current type to apply their change.
void Window::Type(std::int64_t value) {
    type_ = value;
    QWidget* w = impl_->widget;
    // Keeps every flag except the window-type bits, which are set again below.
    Qt::WindowFlags flags = w->windowFlags() & ~Qt::WindowType_Mask;
    flags |= value == 0 ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint makes the window system follow the individual button hints set below.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (hasCloseButton_) flags |= Qt::WindowCloseButtonHint; else flags &= ~Qt::WindowCloseButtonHint;
    if (hasMinimizeButton_) flags |= Qt::WindowMinimizeButtonHint; else flags &= ~Qt::WindowMinimizeButtonHint;
    if (hasMaximizeButton_) flags |= Qt::WindowMaximizeButtonHint; else flags &= ~Qt::WindowMaximizeButtonHint;
    // setWindowFlags hides a visible widget, so it is shown again afterwards.
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible)
        w->show();
}

String Window::Title() const { return FromQString(impl_->widget->windowTitle()); }
void Window::Title(const String& title) { impl_->widget->setWindowTitle(ToQString(title)); }

void Window::HasCloseButton(bool value) { hasCloseButton_ = value; Type(type_); }
void Window::HasMaximizeButton(bool value) { hasMaximizeButton_ = value; Type(type_); }
void Window::HasMinimizeButton(bool value) { hasMinimizeButton_ = value; Type(type_); }
// Takes effect when the window opens: a window that is not resizeable then gets a fixed size.
void Window::Resizeable(bool value) { resizeable_ = value; }

void Window::Visible(bool value) {
    // Before the window opens, the value only decides whether the deferred Open from AfterBuild
    // still runs.
    visible_ = value;
    if (!opened_)
        return; // the built window opens after its build
    impl_->widget->setVisible(value);
}

// update() repaints through WindowWidget::paintEvent.
void Window::BackgroundColor(Color color) { backgroundColor_ = color; impl_->widget->update(); }
void Window::HasBackgroundColor(bool value) { hasBackgroundColor_ = value; impl_->widget->update(); }

// Remembered so that a menu bar installed later by MenuBar starts with this visibility.
void Window::MenuBarVisible(bool value) {
    impl_->menuBarVisible = value;
    if (impl_->menuBar)
        impl_->menuBar->setVisible(value);
}

// Builds a new QMenuBar from the bar's top-level items each time. A null bar installs an empty
// QMenuBar.
void Window::MenuBar(std::shared_ptr<platform::MenuBar> bar) {
    menuBar_ = std::move(bar);
    auto* qbar = new QMenuBar(impl_->widget);
    if (menuBar_) {
        menuBar_->MarkMenuBarItem();
        for (std::size_t i = 0; i < menuBar_->Count(); ++i) {
            auto menu = menuBar_->Item(i);
            QMenu* qmenu = menu->BuildQMenu();
            // Reparenting ties each menu's lifetime to the QMenuBar. Its own window flags are kept
            // so it still opens as a popup.
            qmenu->setParent(qbar, qmenu->windowFlags());
            qmenu->setTitle(ToQString(menu->Text()));
            qbar->addMenu(qmenu);
            // Just before any menu opens, the enabled state of every item is brought up to date.
            // qbar is the connection's context, so the connection ends when the bar is deleted.
            QObject::connect(qmenu, &QMenu::aboutToShow, qbar, [this] { UpdateMenuItems(); });
        }
    }
    impl_->widget->setMenuBar(qbar); // replaces (and deletes) an earlier one
    impl_->menuBar = qbar;
    qbar->setVisible(impl_->menuBarVisible);
}

void Window::_AddMenuHandler(std::string_view itemName, std::function<bool()> handler) {
    // Names are lower-cased here and in DispatchMenuItem, so lookup ignores case. A second handler
    // for the same name replaces the first.
    impl_->menuHandlers[Utf8(QStringFromUtf8(itemName).toLower())] = std::move(handler);
}

bool Window::DispatchMenuItem(MenuItem& item) {
    auto it = impl_->menuHandlers.find(Utf8(QStringFromUtf8(item.Name()).toLower()));
    if (it != impl_->menuHandlers.end()) {
        auto handler = it->second; // the handler may close this window
        bool handled = false;
        // The handler's result is returned as it is. A false result reports the item unhandled,
        // and the standard command and default action do not run.
        Guarded("handling the menu item " + item.Name(), [&] { handled = handler(); });
        return handled;
    }
    // Standard edit commands go to the focused text area.
    TextArea* area = nullptr;
    // Walks up from the focused widget through its parents until one carries the platformTextArea
    // property, so focus on an inner child of a text area still finds it.
    if (item.StandardEdit() != EditCommand::None)
        for (QWidget* w = QApplication::focusWidget(); w && !area; w = w->parentWidget())
            area = static_cast<TextArea*>(w->property("platformTextArea").value<void*>());
    // Whenever a text area is found, its command runs and the item counts as handled.
    if (area) {
        Guarded("running " + item.Name(), [&] {
            switch (item.StandardEdit()) {
            case EditCommand::Cut: area->Cut(); break;
            case EditCommand::Copy: area->Copy(); break;
            case EditCommand::Paste: area->Paste(); break;
            case EditCommand::SelectAll: area->SelectAll(); break;
            case EditCommand::Undo: area->Undo(); break;
            case EditCommand::None: break;
            }
        });
        return true;
    }
    // With neither a handler nor a text area, the item's own action runs and the result is false.
    Guarded("running " + item.Name(), [&] { item.DefaultAction(); });
    return false;
}

// First every item of the bar, at any depth, is enabled according to its AutoEnable value. Then
// Event_EnableMenuItems can change that.
void Window::UpdateMenuItems() {
    if (menuBar_) {
        // A std::function, so the lambda can call itself for each child's children.
        std::function<void(MenuItem&)> walk = [&](MenuItem& item) {
            for (std::size_t i = 0; i < item.Count(); ++i) {
                auto child = item.Item(i);
                child->Enabled(child->AutoEnable());
                walk(*child);
            }
        };
        walk(*menuBar_);
    }
    Guarded("bringing the menu items up to date", [&] { Event_EnableMenuItems(); });
}

// AddMenuHandlers runs before the window can open, so the handlers exist from the first shown
// moment.
void Window::AfterBuild() {
    Guarded("adding the menu handlers", [&] { AddMenuHandlers(); });
    if (visible_) {
        // Opens on the next pass of the event loop, unless shown before that.
        // The widget is the timer's context: a window destroyed before then cancels it.
        Window* self = this;
        QTimer::singleShot(0, impl_->widget, [self] {
            // Skipped if, in the meantime, the window was shown, closed or set not visible.
            if (!self->opened_ && !self->closed_ && self->visible_)
                self->Open();
        });
    }
}

// Runs at most once. opened_ is set before anything else, so calls made from inside Event_Open
// return at once.
void Window::Open() {
    if (opened_ || closed_)
        return;
    opened_ = true;
    QMainWindow* w = impl_->widget;
    // Sizes as designed: the content area is Width x Height below the bars.
    const int extra = FrameExtraHeight(w);
    // The limits include the bars' height so they bound the content area. For example, minHeight_
    // 64 with a 24-pixel bar gives a frame minimum of 88.
    w->setMinimumSize(int(minWidth_), int(minHeight_) + extra);
    // The sum is clamped again, because maxHeight may already be QWIDGETSIZE_MAX.
    w->setMaximumSize(std::min(impl_->maxWidth, QWIDGETSIZE_MAX), std::min(impl_->maxHeight + extra, QWIDGETSIZE_MAX));
    w->resize(impl_->contentWidth, impl_->contentHeight + extra);
    // Pinning the current size overrides the minimum and maximum just set.
    if (!resizeable_)
        w->setFixedSize(w->size());
    RaiseControlsOpen();
    // Event_Open may close the window. Nothing more is then set up or shown.
    Guarded("opening the window", [&] { Event_Open(); });
    if (closed_)
        return;
    ApplyTabOrder();
    InstallPaneKeys(w);
    InstallButtonKeys();
    // Placed automatically only when neither Left nor Top was set.
    if (!impl_->placed)
        PlaceOnScreen();
    // A window being run modally is shown even when Visible is false.
    if (visible_ || impl_->modalLoop)
        w->show();
    // Must follow show(): only then are the bars' real heights known.
    FitContentHeight();
    NoteWindowShown(this);
}

// Collects the push buttons of this window and, recursively, of every nested form owner.
void Window::InstallButtonKeys() {
    QMainWindow* w = impl_->widget;
    std::vector<PushButton*> buttons;
    std::function<void(FormOwner&)> collect = [&](FormOwner& owner) {
        for (std::size_t i = 0; i < owner.ControlCount(); ++i) {
            Control& c = owner.ControlAt(i);
            if (auto* b = dynamic_cast<PushButton*>(&c))
                buttons.push_back(b);
            if (auto* inner = dynamic_cast<FormOwner*>(&c))
                collect(*inner);
        }
    };
    collect(*this);
    for (PushButton* b : buttons) {
        if (b->Default()) {
            // Both Return and keypad Enter press each default button. The press is skipped while
            // the button is disabled or hidden.
            for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
                auto* shortcut = new QShortcut(QKeySequence(key), w);
                QObject::connect(shortcut, &QShortcut::activated, w, [b] { if (b->Enabled() && b->Visible()) b->Push(); });
            }
        }
    }
    // Esc presses the cancel button, or closes a dialog that has none.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    // The first enabled, visible cancel button in collection order is pressed.
    QObject::connect(escape, &QShortcut::activated, w, [this, buttons] {
        for (PushButton* b : buttons)
            if (b->Cancel() && b->Enabled() && b->Visible()) {
                b->Push();
                return;
            }
        // Without such a button, only dialogs (Type not 0) close; document windows ignore Esc.
        if (type_ != 0)
            Close();
    });
}

// Centres the frame over a reference rectangle. With kLocationSystem and no parent, or with any
// unrecognised value, the rectangle stays invalid and the window system's position stands.
void Window::PlaceOnScreen() {
    QMainWindow* w = impl_->widget;
    // The reference is the parent's top-level window, or else the application's active window.
    QWidget* over = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    QRect area;
    // A dialog shown within a parent opens over it, as users expect, also when
    // the location is left to the window system (which may have none).
    const bool overParent = defaultLocation_ == kLocationOverParent || (defaultLocation_ == kLocationSystem && w->parentWidget());
    // When kLocationOverParent has no window to go over, the window falls back to the available
    // area of its screen.
    if (overParent && over)
        area = over->frameGeometry();
    else if (defaultLocation_ == kLocationMainScreen || (defaultLocation_ == kLocationOverParent && !over))
        area = w->screen() ? w->screen()->availableGeometry() : QRect();
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

void Window::FitContentHeight() {
    // The bars' real heights are known once shown: make the content exactly as designed.
    QMainWindow* w = impl_->widget;
    const int contentHeight = w->centralWidget()->height();
    // Nothing to do when the content already has its designed height, or while the window is
    // hidden and the bar heights are not final.
    if (contentHeight == impl_->contentHeight || !w->isVisible())
        return;
    // The frame height changes by the difference. A content area of 276 instead of the designed
    // 300 grows the frame by 24.
    const QSize size(w->width(), w->height() + impl_->contentHeight - contentHeight);
    // A fixed-size window must be pinned again, because resize alone cannot go past its fixed
    // size.
    if (resizeable_)
        w->resize(size);
    else
        w->setFixedSize(size);
}

void Window::ApplyTabOrder() {
    // Keyboard focus follows TabIndex within each window and view, views taking their place as a whole.
    std::vector<QWidget*> chain;
    std::function<void(FormOwner&)> collect = [&](FormOwner& owner) {
        std::vector<RectControl*> controls;
        for (std::size_t i = 0; i < owner.ControlCount(); ++i)
            if (auto* rect = dynamic_cast<RectControl*>(&owner.ControlAt(i)))
                controls.push_back(rect);
        // stable_sort keeps controls with equal TabIndex in their form order.
        std::stable_sort(controls.begin(), controls.end(),
                         [](RectControl* a, RectControl* b) { return a->TabIndex() < b->TabIndex(); });
        for (RectControl* control : controls) {
            // A nested form owner adds its own sorted chain at its position and is not a tab stop
            // itself.
            if (auto* inner = dynamic_cast<FormOwner*>(control)) {
                collect(*inner);
                continue;
            }
            QWidget* w = control->Widget();
            if (!w)
                continue;
            // When a focus proxy is set, it is the widget that actually takes focus, so it is the
            // one placed in the chain.
            QWidget* target = w->focusProxy() ? w->focusProxy() : w;
            // Only controls that are tab stops and whose target accepts tab focus join the chain.
            if (control->TabStop() && (target->focusPolicy() & Qt::TabFocus))
                chain.push_back(target);
        }
    };
    collect(*this);
    // Linking each consecutive pair sets the whole order. A chain of fewer than two widgets sets
    // nothing.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Before opening, Open shows the window because visible_ is now true. After opening, the window is
// shown and raised. A closed window stays closed.
void Window::Show() {
    visible_ = true;
    if (!opened_)
        Open();
    else if (!closed_) {
        impl_->widget->show();
        impl_->widget->raise();
    }
}

void Window::ShowModal() { RunModal(nullptr); }
void Window::ShowModalWithin(Window& parent) { RunModal(&parent); }

void Window::RunModal(Window* parent) {
    if (closed_)
        return;
    // While the window is owned by a shared_ptr, keepAlive holds it. A handler dropping the last
    // owner then cannot destroy it before RunModal returns.
    auto keepAlive = weak_from_this().lock();
    QMainWindow* w = impl_->widget;
    const Qt::WindowFlags flags = w->windowFlags();
    if (parent) {
        // Reparenting makes the window a dialog over the parent that is modal only to that parent.
        w->setParent(parent->Widget(), flags | Qt::Dialog);
        w->setWindowModality(Qt::WindowModal);
    } else {
        w->setWindowModality(Qt::ApplicationModal);
    }
    QEventLoop loop;
    impl_->modalLoop = &loop;
    if (!opened_)
        Open();
    else
        w->show();
    // When a modal answerer is installed, it acts on the window instead of the event loop running.
    // The window is closed afterwards if the answerer did not close it.
    if (const auto& answer = CurrentModalAnswerers().window) {
        Guarded("answering a modal window", [&] { answer(*this); });
        if (!closed_)
            Close();
    } else if (!closed_) {
        // Runs until Close quits the loop through modalLoop.
        loop.exec();
    }
    // Cleared before returning, because the loop lives on this stack frame.
    impl_->modalLoop = nullptr;
    if (parent) {
        // The parent must not take the widget down with it.
        w->setParent(nullptr, flags);
        w->hide();
    }
}

void Window::Close() {
    if (closed_)
        return;
    // closed_ is set first, so any later call returns at once. When no other window is open and
    // auto-quit is allowed, the quit is posted for the next event-loop pass so the current event
    // finishes first.
    closed_ = true;
    // Keeps this object alive while ReleaseImplicitWindow drops the registry's reference to it.
    auto keepAlive = weak_from_this().lock();
    ForgetWindow(this);
    impl_->widget->hide();
    if (impl_->modalLoop)
        impl_->modalLoop->quit();
    ReleaseImplicitWindow(this);
    // Auto-quit: the last window is gone.
    if (!AnyOtherWindowOpen(this))
        if (Application* app = Application::Current(); app && app->AllowAutoQuit())
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void Window::MouseCursor(Cursor cursor) { impl_->widget->setCursor(ToShape(cursor)); }

// Walks up from the widget to its WindowWidget. Returns null for a widget outside any Window, or
// when that Window has been destroyed and owner_ cleared.
Window* WindowOfWidget(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* ww = dynamic_cast<WindowWidget*>(w))
            return ww->owner_;
    return nullptr;
}

} // namespace platform
