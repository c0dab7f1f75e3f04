/*
 * Menu items form a tree of shared children. Each item makes one QAction lazily, and Sync keeps it
 * in step with the item's text, shortcut, visibility, enablement and check. BuildQMenu builds a
 * fresh QMenu whose leaves reuse the items' own actions. A trigger acts only on items marked by
 * MarkMenuBarItem: it waits for WhenNotBusy, then goes to the target window or, when there is
 * none, to DefaultAction.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

#include <functional>

#include "platform/ui/Internal.h"
#include "platform/ui/Window.h"

namespace platform {

MenuItem::MenuItem() = default;
MenuItem::MenuItem(const String& text) : text_(text) {}
MenuItem::MenuItem(std::string_view text) : text_(String::FromUtf8(text)) {}
MenuItem::MenuItem(const String& text, const String& tag) : text_(text), tag_(tag) {}
MenuItem::MenuItem(std::string_view text, std::string_view tag)
    : text_(String::FromUtf8(text)), tag_(String::FromUtf8(tag)) {}

// The item owns its action; the action's data points back to this item.
MenuItem::~MenuItem() { delete action_; }

// Each setter calls Sync, so an existing action changes at once; before the action exists Sync
// does nothing, and Action syncs on creation.
void MenuItem::Text(const String& text) { text_ = text; Sync(); }
void MenuItem::CommandKey(const String& key) { commandKey_ = key; Sync(); }
void MenuItem::Visible(bool value) { visible_ = value; Sync(); }
void MenuItem::Enabled(bool value) { enabled_ = value; Sync(); }
void MenuItem::HasCheckMark(bool value) { checked_ = value; Sync(); }

void MenuItem::Append(std::shared_ptr<MenuItem> item) {
    if (!item)
        return;
    item->parent_ = this;
    children_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> MenuItem::Item(std::size_t index) const {
    // An index past the end gives null rather than throwing.
    return index < children_.size() ? children_[index] : nullptr;
}

std::shared_ptr<MenuItem> MenuItem::Child(std::string_view name) const {
    const QString wanted = QStringFromUtf8(name);
    for (const auto& child : children_)
        if (QStringFromUtf8(child->name_).compare(wanted, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::_Lookup(std::string_view name) const {
    // Direct children are checked before any grandchild, then each child's subtree in append
    // order.
    if (auto direct = Child(name))
        return direct;
    for (const auto& child : children_)
        if (auto found = child->_Lookup(name))
            return found;
    return nullptr;
}

namespace {
// "Ctrl+Shift+s" and "Ctrl+q": Qt wants the key letter in capitals.
QKeySequence ShortcutOf(const String& key) {
    QString text = ToQString(key).trimmed();
    if (text.isEmpty())
        return {};
    // "Ctrl+Shift+s": the last '+' is at 10, so the tail "s" becomes "S", giving "Ctrl+Shift+S";
    // "q" with no '+' becomes "Q"; with a trailing '+', as in "Ctrl++", the whole text is
    // upper-cased.
    const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
    if (plus >= 0 && plus + 1 < text.size())
        text = text.left(plus + 1) + text.mid(plus + 1).toUpper();
    else
        text = text.toUpper();
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}
} // namespace

QAction* MenuItem::Action() {
    if (!action_) {
        action_ = new QAction;
        // The item's address is stored so that MenuItemOfAction can map a triggered action back to
        // this item.
        action_->setData(QVariant::fromValue(static_cast<void*>(this)));
        action_->setShortcutContext(Qt::WindowShortcut);
        if (!dynamic_cast<MenuBar*>(this)) {
            // Menu-bar items and context or drop-down entries alike: the menu that
            // shows the action says what a choice means; shortcuts go to the window.
            QObject::connect(action_, &QAction::triggered, action_, [this] {
                if (!menuBarItem_)
                    return;
                // The action is the context, so the command is dropped if the action is deleted
                // before it runs.
                WhenNotBusy(action_, [this] {
                    if (Window* window = CurrentTargetWindow())
                        window->DispatchMenuItem(*this);
                    else
                        DefaultAction();
                });
            });
        }
        Sync();
    }
    return action_;
}

void MenuItem::MarkMenuBarItem() {
    menuBarItem_ = true;
    for (auto& child : children_)
        child->MarkMenuBarItem();
}

void MenuItem::Sync() {
    if (!action_)
        return;
    action_->setSeparator(IsSeparator());
    // A separator's "-" is a marker, not a caption: some styles would draw it.
    action_->setText(IsSeparator() ? QString() : ToQString(text_));
    action_->setShortcut(ShortcutOf(commandKey_));
    action_->setVisible(visible_);
    action_->setEnabled(enabled_);
    // Checkable only while checked, so an unchecked item is not a checkable action at all.
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
}

QMenu* MenuItem::BuildQMenu() const {
    auto* menu = new QMenu;
    menu->setTitle(ToQString(text_));
    for (const auto& child : children_) {
        // A child with children becomes a submenu, parented to the outer menu with its own window
        // flags kept, so it stays a popup and is deleted with the outer menu.
        if (child->Count() > 0) {
            QMenu* sub = child->BuildQMenu();
            sub->setParent(menu, sub->windowFlags());
            menu->addMenu(sub);
        } else {
            menu->addAction(child->Action());
        }
    }
    return menu;
}

MenuItem* MenuItemOfAction(QAction* action) {
    return action ? static_cast<MenuItem*>(action->data().value<void*>()) : nullptr;
}

MenuItem* ExecContextMenu(MenuItem& base, const QPoint& globalPos, QWidget* parent, bool fromKeyboard) {
    std::unique_ptr<QMenu> menu(base.BuildQMenu());
    menu->setParent(parent, menu->windowFlags());
    if (fromKeyboard)
        SelectFirstEntryWhenShown(menu.get());
    // Assistive technology triggers an entry's action while the menu stays open: it is the choice.
    QAction* triggered = nullptr;
    // Connects every leaf in the menu and its submenus. A trigger records the action and closes
    // the top menu, so exec returns. The menu is the connection context, so these connections end
    // with it and later triggers of the shared actions are not caught.
    std::function<void(QMenu*)> watch = [&](QMenu* m) {
        for (QAction* action : m->actions()) {
            if (action->menu())
                watch(action->menu());
            else
                QObject::connect(action, &QAction::triggered, menu.get(), [&triggered, action, m = menu.get()] {
                    triggered = action;
                    m->close();
                });
        }
    };
    watch(menu.get());
    QAction* chosen = menu->exec(globalPos);
    menu->setParent(nullptr);
    // exec's own result comes first; otherwise the recorded trigger is used, which is null when
    // the menu was dismissed.
    return MenuItemOfAction(chosen ? chosen : triggered);
}

void QuitMenuItem::DefaultAction() {
    // All windows are closed before the event loop is told to quit.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace platform
