// Assistive technology sees the controls that draw themselves (canvas,
// separator, picture, rectangle, views), the labels and the tool buttons
// through interfaces of their own; the other standard widgets bring theirs.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "platform/ui/Internal.h"

namespace platform {

namespace {
// Dynamic property names: MarkDrawnControl and MarkLabel set them, and Factory reads them to
// choose an interface.
constexpr const char* kRole = "platformAccessibleRole";
constexpr const char* kLabel = "platformLabel";

class DrawnControlAccessible : public QAccessibleWidget {
public:
    DrawnControlAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    QString text(QAccessible::Text t) const override {
        // The name falls back from the accessible name to the tooltip, and then to the object name
        // that MarkDrawnControl sets.
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            if (!widget()->toolTip().isEmpty())
                return widget()->toolTip();
            return widget()->objectName();
        }
        return QAccessibleWidget::text(t);
    }
};

// A tool button is pressed like any button; a split button also shows its
// menu. Both actions run after the call returns, so a dialog or menu they
// open does not hold up the assistive technology that asked.
class ToolButtonAccessible : public QAccessibleWidget {
public:
    explicit ToolButtonAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    QAccessible::Role role() const override {
        // Checked on each call, so a menu set after the interface was made still shows in the
        // role.
        return button()->menu() ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        QAction* action = button()->defaultAction();
        switch (t) {
        case QAccessible::Name:
            if (!button()->accessibleName().isEmpty())
                return button()->accessibleName();
            if (!button()->text().isEmpty())
                return QString(button()->text()).remove(QLatin1Char('&'));
            return button()->toolTip();
        case QAccessible::Description:
            // With noTooltip set on the action there is no description, although the name can
            // still come from the tooltip.
            if (action && action->property("noTooltip").toBool())
                return {};
            return button()->toolTip();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Reported as focusable whatever the button's own focus policy.
        s.focusable = true;
        s.pressed = button()->isDown();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.hasPopup = button()->menu() != nullptr;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names{pressAction()};
        if (button()->menu())
            names << showMenuAction();
        return names;
    }
    void doAction(const QString& name) override {
        QToolButton* b = button();
        // A disabled button ignores every action.
        if (!b->isEnabled())
            return;
        if (name == pressAction())
            b->animateClick();
        else if (name == showMenuAction() && b->menu())
            QMetaObject::invokeMethod(
                b,
                [b] {
                    if (QMenu* menu = b->menu()) {
                        SelectFirstEntryWhenShown(menu);
                        b->showMenu();
                    }
                },
                Qt::QueuedConnection);
    }
    // No key binding is reported for either action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A label reads as its whole text, also where it shows cut; one that offers a
// menu can have it shown.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Focus and a popup are reported only for a label that IsMenuLabel accepts.
        s.focusable = IsMenuLabel(widget());
        s.hasPopup = IsMenuLabel(widget());
        return s;
    }
    QStringList actionNames() const override {
        return IsMenuLabel(widget()) ? QStringList{showMenuAction()} : QStringList();
    }
    void doAction(const QString& name) override {
        QWidget* w = widget();
        if (name != showMenuAction() || !IsMenuLabel(w) || !w->isEnabled())
            return;
        const QPoint at(0, w->height());
        // The menu is asked for as from the keyboard, at the label's bottom-left corner in widget
        // and global coordinates; posting the event lets the label's own context-menu handling
        // show it after this call returns.
        QCoreApplication::postEvent(w, new QContextMenuEvent(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at)));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Popup menus are no children of the application for assistive technology:
// the button or label whose menu it is shows it as its last child.
QMenu* OpenMenuOf(QWidget* owner) {
    // For a tool button only its own menu counts, and only while it is visible; for other owners
    // the first visible direct child menu is taken.
    if (auto* button = qobject_cast<QToolButton*>(owner); button && button->menu())
        return button->menu()->isVisible() ? button->menu() : nullptr;
    for (QMenu* menu : owner->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

template <class Base>
class WithMenuChild : public Base {
public:
    using Base::Base;
    // The count is recomputed on every call, so the menu child comes and goes as the menu opens
    // and closes.
    int childCount() const override { return Base::childCount() + (OpenMenuOf(this->widget()) ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        // The open menu sits at index Base::childCount(), just after the base's own children; any
        // other index goes to the base.
        if (index == Base::childCount())
            if (QMenu* menu = OpenMenuOf(this->widget()))
                return QAccessible::queryAccessibleInterface(menu);
        return Base::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        QMenu* menu = OpenMenuOf(this->widget());
        // The menu is matched through the object behind the interface.
        if (menu && child && child->object() == menu)
            return Base::childCount();
        return Base::indexOfChild(child);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Tool buttons placed directly on a toolbar come first, then marked labels, then widgets
    // marked with a role.
    if (auto* button = qobject_cast<QToolButton*>(widget); button && qobject_cast<QToolBar*>(button->parentWidget()))
        return new WithMenuChild<ToolButtonAccessible>(button);
    if (widget->property(kLabel).toBool())
        return new WithMenuChild<LabelAccessible>(widget);
    const QVariant role = widget->property(kRole);
    // For an unmarked widget no interface is made here, so Qt's own interfaces apply.
    if (!role.isValid())
        return nullptr;
    // The stored int is cast back to the role MarkDrawnControl was given.
    return new DrawnControlAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}
} // namespace

void EnsureAccessibleFactory() {
    // A function-local static is initialised once, and thread-safely, so the factory is installed
    // once however many widgets are marked.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void MarkDrawnControl(QWidget* widget, int role, const QString& name) {
    // The factory is installed before the marks are set, so it is in place when the widget is
    // first queried.
    EnsureAccessibleFactory();
    widget->setProperty(kRole, role);
    // The object name serves as the accessible name when neither an accessible name nor a tooltip
    // is set.
    widget->setObjectName(name);
}

void MarkLabel(QWidget* widget) {
    EnsureAccessibleFactory();
    widget->setProperty(kLabel, true);
}

} // namespace platform
