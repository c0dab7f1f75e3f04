#include "platform/ui/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "platform/ui/Internal.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UnhandledException.h"

namespace platform {

namespace {
// Qt shows an action's text as its tooltip when it has none; an empty help text means no tooltip.
class NoAutoTooltip : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip)
            if (auto* button = qobject_cast<QToolButton*>(watched))
                if (QAction* action = button->defaultAction(); action && action->property("noTooltip").toBool())
                    return true;
        return false;
    }
};

enum class Move { Previous, Next, First, Last };

// Along the toolbar, round at its ends.
void MoveFocus(QToolButton* from, Move move) {
    QToolBar* bar = qobject_cast<QToolBar*>(from->parentWidget());
    const std::vector<QToolButton*> buttons = bar ? ToolbarButtons(bar) : std::vector<QToolButton*>();
    if (buttons.empty())
        return;
    const std::size_t n = buttons.size();
    const std::size_t at = std::size_t(std::find(buttons.begin(), buttons.end(), from) - buttons.begin());
    std::size_t to = 0;
    switch (move) {
    case Move::Previous: to = at >= n ? n - 1 : (at + n - 1) % n; break;
    case Move::Next: to = at >= n ? 0 : (at + 1) % n; break;
    case Move::First: to = 0; break;
    case Move::Last: to = n - 1; break;
    }
    buttons[to]->setFocus(Qt::ShortcutFocusReason);
}

// The keyboard on a focused tool button: arrows, Home and End move along the
// toolbar, Enter presses (Space does by itself), the menu keys open a
// drop-down, Esc and Tab go back to the content.
class ToolbarKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        std::function<void()> act;
        if (IsMenuKey(key)) {
            act = [button] {
                if (QMenu* menu = button->menu()) {
                    SelectFirstEntryWhenShown(menu);
                    button->showMenu();
                } else if (button->popupMode() == QToolButton::InstantPopup || !button->defaultAction()) {
                    button->click(); // the extension toggle
                }
            };
        } else if (plain || key->key() == Qt::Key_Backtab) {
            // Along the toolbar's line; the arrows across it do nothing (a button would take them as Tab).
            auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
            const bool vertical = bar && bar->orientation() == Qt::Vertical;
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down: {
                const bool along = vertical == (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
                const Move move = key->key() == Qt::Key_Left || key->key() == Qt::Key_Up ? Move::Previous : Move::Next;
                act = [button, along, move] {
                    if (along)
                        MoveFocus(button, move);
                };
                break;
            }
            case Qt::Key_Home: act = [button] { MoveFocus(button, Move::First); }; break;
            case Qt::Key_End: act = [button] { MoveFocus(button, Move::Last); }; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: act = [button] { button->click(); }; break;
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab: act = [button] { FocusContent(button); }; break;
            default: break;
            }
        }
        if (!act)
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            act();
        return true;
    }
};

constexpr const char* kExtension = "qt_toolbar_ext_button";

// Once a drop-down menu has closed, the pointer may have left the button while
// the menu held it: the button would keep its hover frame until touched again.
void DropHoverUnlessUnderPointer(QToolButton* button) {
    if (button->rect().contains(button->mapFromGlobal(QCursor::pos())))
        return;
    button->setAttribute(Qt::WA_UnderMouse, false);
    const QPointF outside(-1, -1);
    QHoverEvent leave(QEvent::HoverLeave, outside, button->mapToGlobal(outside), outside);
    QApplication::sendEvent(button, &leave);
    button->update();
}
} // namespace

std::vector<QToolButton*> ToolbarButtons(QToolBar* bar) {
    std::vector<QToolButton*> buttons;
    for (QAction* action : bar->actions())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            if (button->isVisible() && button->isEnabled())
                buttons.push_back(button);
    if (auto* more = bar->findChild<QToolButton*>(QLatin1String(kExtension), Qt::FindDirectChildrenOnly))
        if (more->isVisible() && more->isEnabled())
            buttons.push_back(more);
    return buttons;
}

// ---- ToolItem -----------------------------------------------------------------

ToolItem::ToolItem() = default;
ToolItem::~ToolItem() = default;

void ToolItem::Caption(const String& caption) { caption_ = caption; Sync(); }
// Only the state that changed: the window sets it on every edit of the text,
// and a full Sync would rebuild the icon each time.
void ToolItem::Enabled(bool value) {
    enabled_ = value;
    // A button that goes off under the keyboard hands the focus to its neighbour, not out of the toolbar.
    if (!value && action_ && toolbar_)
        if (auto* button = qobject_cast<QToolButton*>(static_cast<QToolBar*>(toolbar_->Widget())->widgetForAction(action_));
            button && button->hasFocus())
            MoveFocus(button, Move::Next);
    if (action_)
        action_->setEnabled(value);
    if (widget_)
        widget_->setEnabled(value);
}
void ToolItem::HelpTag(const String& text) { helpTag_ = text; Sync(); }
void ToolItem::Icon(std::shared_ptr<Picture> picture) { icon_ = std::move(picture); Sync(); }

void ToolItem::Sync() {
    if (!action_)
        return;
    action_->setText(ToQString(caption_));
    action_->setIconText(ToQString(caption_));
    action_->setEnabled(enabled_);
    action_->setToolTip(ToQString(helpTag_));
    action_->setProperty("noTooltip", helpTag_.IsEmpty());
    action_->setIcon(icon_ ? QIcon(QPixmap::fromImage(icon_->Image())) : QIcon());
    if (widget_)
        widget_->setEnabled(enabled_);
}

// ---- ToolButton ---------------------------------------------------------------

ToolButton::ToolButton() = default;
ToolButton::~ToolButton() = default;

void ToolButton::Pushed(bool value) {
    pushed_ = value;
    if (action_ && action_->isCheckable())
        action_->setChecked(value);
}

void ToolButton::DropDownMenu(std::shared_ptr<MenuItem> menu) {
    dropDownMenu_ = std::move(menu);
    Sync();
}

void ToolButton::Sync() {
    ToolItem::Sync();
    if (!action_)
        return;
    if (style_ == Styles::ToggleButton)
        action_->setChecked(pushed_);
    if (style_ == Styles::DropDownMenu && toolbar_) {
        auto* bar = static_cast<QToolBar*>(toolbar_->Widget());
        auto* button = qobject_cast<QToolButton*>(bar ? bar->widgetForAction(action_) : nullptr);
        if (!button)
            return;
        button->setPopupMode(QToolButton::MenuButtonPopup);
        if (!button->menu())
            AttachDropDownMenu(button);
    }
}

void ToolButton::AttachDropDownMenu(QToolButton* button) {
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    // A choice reaches the item's action: from the menu itself, or triggered
    // by assistive technology while the menu is open, which then closes it
    // and lets the request return before the command runs.
    auto choices = std::make_shared<std::vector<QMetaObject::Connection>>();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, choices] {
        for (const auto& connection : *choices)
            QObject::disconnect(connection);
        choices->clear();
        menu->clear();
        if (!dropDownMenu_)
            return;
        for (std::size_t i = 0; i < dropDownMenu_->Count(); ++i) {
            QAction* action = dropDownMenu_->Item(i)->Action();
            menu->addAction(action);
            choices->push_back(QObject::connect(action, &QAction::triggered, menu, [this, menu, action] {
                if (!menu->isVisible()) {
                    RaiseDropDownChoice(action);
                    return;
                }
                menu->hide();
                QTimer::singleShot(0, menu, [this, action] { RaiseDropDownChoice(action); });
            }));
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        QTimer::singleShot(0, button, [button] { DropHoverUnlessUnderPointer(button); });
    });
}

void ToolButton::RaiseDropDownChoice(QAction* action) {
    if (WorkingAside()) {
        WhenNotBusy(action, [this, action] { RaiseDropDownChoice(action); });
        return;
    }
    MenuItem* chosen = MenuItemOfAction(action);
    Toolbar* bar = toolbar_;
    if (!chosen || !bar)
        return;
    auto keep = chosen->shared_from_this();
    Guarded("handling the DropDownMenuAction event of " + bar->Name(),
            [&] { bar->DropDownMenuAction.Raise(*bar, *this, *chosen); });
}

// ---- Toolbar --------------------------------------------------------------------

Toolbar::Toolbar() : Control(new QToolBar) {
    auto* bar = static_cast<QToolBar*>(Widget());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Compact, so a full set of captioned items fits a window of moderate width.
    bar->layout()->setSpacing(0);
    bar->layout()->setContentsMargins(2, 1, 2, 1);
    // Captions under icons read well a little smaller, and then every item fits at the
    // window's designed width also with the larger interface fonts of some desktops.
    QFont captions = QApplication::font();
    captions.setPointSizeF(captions.pointSizeF() * 0.9);
    bar->setFont(captions);
    EnsureAccessibleFactory();
    if (auto* more = bar->findChild<QToolButton*>(QLatin1String(kExtension), Qt::FindDirectChildrenOnly)) {
        more->setAccessibleName(QStringLiteral("More tool items"));
        more->installEventFilter(new ToolbarKeys(more));
    }
}

Toolbar::~Toolbar() {
    for (auto& item : items_) {
        item->toolbar_ = nullptr;
        item->action_ = nullptr; // owned by the toolbar widget
        item->widget_ = nullptr;
    }
}

const PropertyTable& Toolbar::ClassProperties() {
    static const PropertyTable table(&Control::ClassProperties(), {});
    return table;
}

std::shared_ptr<ToolItem> Toolbar::Item(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

void Toolbar::Append(std::shared_ptr<ToolItem> item) {
    if (!item)
        return;
    auto* bar = static_cast<QToolBar*>(Widget());
    auto* button = dynamic_cast<ToolButton*>(item.get());
    const std::int64_t style = button ? button->Style() : ToolButton::Styles::PushButton;
    item->toolbar_ = this;
    items_.push_back(item);
    ToolItem* raw = item.get();

    switch (style) {
    case ToolButton::Styles::Separator:
        item->action_ = bar->addSeparator();
        break;
    case ToolButton::Styles::Space:
    case ToolButton::Styles::FlexibleSpace: {
        auto* space = new QWidget(bar);
        if (style == ToolButton::Styles::Space)
            space->setFixedWidth(8);
        else
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        item->widget_ = space;
        item->action_ = bar->addWidget(space);
        break;
    }
    default: {
        auto* action = new QAction(bar);
        item->action_ = action;
        action->setCheckable(style == ToolButton::Styles::ToggleButton);
        bar->addAction(action);
        if (auto* toolButton = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            toolButton->installEventFilter(new NoAutoTooltip(toolButton));
            toolButton->installEventFilter(new ToolbarKeys(toolButton));
            toolButton->setObjectName(QStringFromUtf8(item->Name()));
        }
        QObject::connect(action, &QAction::triggered, action, [this, raw, button, action](bool checked) {
            if (button && button->Style() == ToolButton::Styles::ToggleButton)
                button->pushed_ = checked;
            WhenNotBusy(action, [this, raw] {
                auto keep = items_; // a handler may change the toolbar's items
                Guarded("handling the Action event of " + raw->Name(), [&] { Action.Raise(*this, *raw); });
            });
        });
        break;
    }
    }
    item->action_->setObjectName(QStringFromUtf8(item->Name()));
    item->Sync();
}

} // namespace platform
