/*
 * Registers a factory that gives some painted widgets an accessible role, chosen by class name.
 * For other names it returns null, which leaves them to Qt's other factories.
 */
#include "ui/theme/ThemeAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ThemeAccessibility {

namespace {

// Reports a widget as invisible to assistive tools without hiding it on screen.
class Decoration : public QAccessibleWidget
{
public:
    explicit Decoration(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Qt asks with the object's class name and then those of its base classes, so subclasses of these
// widgets match too. The names are plain strings: a renamed class must be renamed here.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("StageHeader"))
        return new QAccessibleWidget(widget, QAccessible::Heading);
    if (className == QLatin1String("CountUpText") || className == QLatin1String("CountPill"))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    if (className == QLatin1String("FunnelArrow") || className == QLatin1String("FlowStream")
        || className == QLatin1String("CompletionBurst") || className == QLatin1String("ThemeBackground"))
        return new Decoration(widget);
    return nullptr;
}

} // namespace

void install()
{
    // The static runs the installation once, however many components call.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ThemeAccessibility
