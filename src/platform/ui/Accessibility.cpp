// Assistive technology sees the controls that draw themselves (canvas,
// separator, picture, rectangle, views) through interfaces of their own; the
// standard widgets bring theirs.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "platform/ui/Internal.h"

namespace platform {

namespace {
constexpr const char* kRole = "platformAccessibleRole";

class DrawnControlAccessible : public QAccessibleWidget {
public:
    DrawnControlAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    QString text(QAccessible::Text t) const override {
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

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRole);
    if (!role.isValid())
        return nullptr;
    return new DrawnControlAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}
} // namespace

void MarkDrawnControl(QWidget* widget, int role, const QString& name) {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRole, role);
    widget->setObjectName(name);
}

} // namespace platform
