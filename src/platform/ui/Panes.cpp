// Moving the keyboard focus between a window's panes, as desktop programs do:
// F6 goes from the content (the controls in tab order, where Tab may be text)
// to each toolbar, then to each label that offers a menu, and back to the
// content; Shift+F6 goes the other way. Esc in a toolbar or on such a label
// returns to the content, to the control that had the focus there.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

#include "platform/ui/Internal.h"

namespace platform {

namespace {
constexpr const char* kContentFocus = "platformContentFocus";
constexpr const char* kLastTool = "platformLastTool";

bool Usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

QToolBar* ToolbarOf(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* bar = qobject_cast<QToolBar*>(w))
            return bar;
    return nullptr;
}

bool InContent(QWidget* w) { return w && !ToolbarOf(w) && !IsMenuLabel(w); }

// The control of the content to return to: the one that last had the focus
// there, else the first that Tab would reach.
QWidget* ContentTarget(QWidget* window) {
    auto remembered = window->property(kContentFocus).value<QPointer<QWidget>>();
    if (Usable(remembered) && remembered->window() == window && InContent(remembered))
        return remembered;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (Usable(w) && (w->focusPolicy() & Qt::TabFocus) && w->window() == window && InContent(w))
            return w;
    return nullptr;
}

QWidget* ToolbarTarget(QToolBar* bar) {
    const std::vector<QToolButton*> buttons = ToolbarButtons(bar);
    if (buttons.empty())
        return nullptr;
    auto* last = bar->property(kLastTool).value<QPointer<QToolButton>>().data();
    for (QToolButton* b : buttons)
        if (b == last)
            return b;
    return buttons.front();
}

// The panes in F6 order, each given by the widget that takes the focus; the
// content first, and `current` the index of the one holding the focus.
std::vector<QWidget*> Panes(QWidget* window, std::size_t& current) {
    std::vector<QWidget*> panes{ContentTarget(window)};
    current = 0;
    QWidget* focus = QApplication::focusWidget();
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!Usable(bar) || bar->window() != window)
            continue;
        if (QWidget* target = ToolbarTarget(bar)) {
            if (focus && ToolbarOf(focus) == bar)
                current = panes.size();
            panes.push_back(target);
        }
    }
    for (QWidget* label : window->findChildren<QWidget*>()) {
        if (!IsMenuLabel(label) || !Usable(label) || label->window() != window)
            continue;
        if (focus == label)
            current = panes.size();
        panes.push_back(label);
    }
    return panes;
}

void Cycle(QWidget* window, bool forward) {
    std::size_t current = 0;
    const std::vector<QWidget*> panes = Panes(window, current);
    const std::size_t n = panes.size();
    for (std::size_t step = 1; step < n; ++step) {
        QWidget* next = panes[(current + (forward ? step : n - step)) % n];
        if (next) {
            next->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}
} // namespace

void InstallPaneKeys(QWidget* window) {
    if (window->property(kContentFocus).isValid())
        return;
    window->setProperty(kContentFocus, QVariant::fromValue(QPointer<QWidget>()));
    QObject::connect(qApp, &QApplication::focusChanged, window, [window](QWidget*, QWidget* now) {
        if (now && now->window() == window && InContent(now))
            window->setProperty(kContentFocus, QVariant::fromValue(QPointer<QWidget>(now)));
        if (auto* button = qobject_cast<QToolButton*>(now))
            if (QToolBar* bar = ToolbarOf(button))
                bar->setProperty(kLastTool, QVariant::fromValue(QPointer<QToolButton>(button)));
    });
    auto* next = new QShortcut(QKeySequence(Qt::Key_F6), window);
    QObject::connect(next, &QShortcut::activated, window, [window] { Cycle(window, true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window);
    QObject::connect(previous, &QShortcut::activated, window, [window] { Cycle(window, false); });
}

void FocusContent(QWidget* from) {
    QWidget* window = from ? from->window() : nullptr;
    if (!window)
        return;
    if (QWidget* target = ContentTarget(window))
        target->setFocus(Qt::ShortcutFocusReason);
    else
        from->clearFocus();
}

bool IsShiftF10(const QKeyEvent* event) {
    return event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool IsMenuKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) || IsShiftF10(event) ||
           (event->key() == Qt::Key_Down && mods == Qt::AltModifier);
}

void SelectFirstEntryWhenShown(QMenu* menu) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, connection] {
        QObject::disconnect(*connection);
        // After the menu's own filling and showing.
        QTimer::singleShot(0, menu, [menu] {
            if (menu->activeAction())
                return;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
                    menu->setActiveAction(action);
                    return;
                }
        });
    });
}

} // namespace platform
