#include "kit/qt/QtAccessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace kit {
namespace {

// The dynamic property that holds a widget's role.
constexpr char kRoleProperty[] = "kitAccessibleRole";

// Qt asks each factory for each class of an object's chain, the last installed first.
QAccessibleInterface* WithRole(const QString&, QObject* object)
{
    const QVariant role = object ? object->property(kRoleProperty) : QVariant();
    auto* widget = qobject_cast<QWidget*>(object);
    if (!role.isValid() || widget == nullptr)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(WithRole);
        return true;
    }();
    (void)installed;
    widget.setProperty(kRoleProperty, int(role));
}

} // namespace kit
