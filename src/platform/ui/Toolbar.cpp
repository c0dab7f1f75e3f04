#include "platform/ui/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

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
} // namespace

// ---- ToolItem -----------------------------------------------------------------

ToolItem::ToolItem() = default;
ToolItem::~ToolItem() = default;

void ToolItem::Caption(const String& caption) { caption_ = caption; Sync(); }
// Only the state that changed: the window sets it on every edit of the text,
// and a full Sync would rebuild the icon each time.
void ToolItem::Enabled(bool value) {
    enabled_ = value;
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
        QMenu* menu = button->menu();
        if (!menu) {
            // Filled afresh each time it opens, from the item's current DropDownMenu.
            menu = new QMenu(button);
            button->setMenu(menu);
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
                menu->clear();
                if (!dropDownMenu_)
                    return;
                for (std::size_t i = 0; i < dropDownMenu_->Count(); ++i)
                    menu->addAction(dropDownMenu_->Item(i)->Action());
            });
            QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* action) {
                MenuItem* chosen = MenuItemOfAction(action);
                Toolbar* bar = toolbar_;
                if (!chosen || !bar)
                    return;
                auto keep = chosen->shared_from_this();
                Guarded("handling the DropDownMenuAction event of " + bar->Name(),
                        [&] { bar->DropDownMenuAction.Raise(*bar, *this, *chosen); });
            });
        }
    }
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
            toolButton->setObjectName(QStringFromUtf8(item->Name()));
        }
        QObject::connect(action, &QAction::triggered, action, [this, raw, button](bool checked) {
            if (button && button->Style() == ToolButton::Styles::ToggleButton)
                button->pushed_ = checked;
            auto keep = items_; // a handler may change the toolbar's items
            Guarded("handling the Action event of " + raw->Name(), [&] { Action.Raise(*this, *raw); });
        });
        break;
    }
    }
    item->action_->setObjectName(QStringFromUtf8(item->Name()));
    item->Sync();
}

} // namespace platform
