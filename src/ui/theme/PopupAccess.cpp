#include "ui/theme/PopupAccess.h"

#include <QAbstractButton>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

const char anchorRole[] = "popupAnchorRole";
const char isPopup[] = "accessiblePopup";

bool heardAsPopup(const QObject *object)
{
    return object && object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow()
           && object->property(isPopup).toBool();
}

// The control: its own children, then its popups that are open.
class AnchorAccessible : public QAccessibleWidget
{
public:
    AnchorAccessible(QWidget *control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    int childCount() const override { return QAccessibleWidget::childCount() + int(openPopups().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QWidget *> open = openPopups();
        return index - own < open.size() ? QAccessible::queryAccessibleInterface(open.at(index - own)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && heardAsPopup(child->object())) {
            const qsizetype at = openPopups().indexOf(static_cast<QWidget *>(child->object()));
            return at < 0 ? -1 : QAccessibleWidget::childCount() + int(at);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    // A button stays a button: its name, its press and its checked state, as Qt's own button says them.
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            if (const QAbstractButton *pressed = button())
                text = pressed->text().remove(u'&');
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const QAbstractButton *pressed = button()) {
            state.checkable = pressed->isCheckable();
            state.checked = pressed->isChecked();
            state.pressed = pressed->isDown();
            state.hasPopup = true;
        }
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (const QAbstractButton *pressed = button(); pressed && pressed->isEnabled())
            names << (pressed->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        QAbstractButton *pressed = button();
        if (pressed && pressed->isEnabled() && (action == pressAction() || action == toggleAction()))
            pressed->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(widget()); }

    QList<QWidget *> openPopups() const
    {
        QList<QWidget *> open;
        for (QObject *child : widget()->children())
            if (heardAsPopup(child) && static_cast<QWidget *>(child)->isVisible())
                open.append(static_cast<QWidget *>(child));
        return open;
    }
};

// The popup, a window whose way up leads to the control it opened from.
class PopupAccessible : public QAccessibleWidget
{
public:
    explicit PopupAccessible(QWidget *popup) : QAccessibleWidget(popup, QAccessible::Window) {}

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

// The application's windows, less the popups: Qt lists a window that is not a Qt::Popup (a hint is a tooltip window)
// among them, and a popup is heard once, under its control.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> all = windows();
        return index >= 0 && index < all.size() ? all.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(windows().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> windows() const
    {
        QList<QAccessibleInterface *> all;
        for (int index = 0; index < QAccessibleApplication::childCount(); ++index)
            if (QAccessibleInterface *window = QAccessibleApplication::child(index);
                window && !heardAsPopup(window->object()))
                all.append(window);
        return all;
    }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    if (!object)
        return nullptr;
    if (object == QCoreApplication::instance())
        return new ApplicationAccessible;
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (heardAsPopup(widget))
        return new PopupAccessible(widget);
    if (const QVariant role = widget->property(anchorRole); role.isValid())
        return new AnchorAccessible(widget, QAccessible::Role(role.toInt()));
    return nullptr;
}

// Before anything asks for the application's accessible object: it is made once.
void installFactory()
{
    QAccessible::installFactory(accessibleFor);
}
Q_COREAPP_STARTUP_FUNCTION(installFactory)

// The factory installed last is asked first; the widgets' own, installed with the application, would make a marked
// QPushButton an ordinary button.
void askedFirst()
{
    static const bool moved = (QAccessible::removeFactory(accessibleFor), QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(moved);
}

// Tells the screen reader that the popup joined its control's children when it opens, and left them when it closes.
class OpenCloseNotice : public QObject
{
public:
    explicit OpenCloseNotice(QWidget *popup) : QObject(popup) { popup->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            QAccessibleEvent notice(watched, event->type() == QEvent::Show ? QAccessible::ObjectCreated
                                                                          : QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&notice);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace PopupAccess {

void anchor(QWidget *control, QAccessible::Role role)
{
    askedFirst();
    control->setProperty(anchorRole, int(role));
}

void popup(QWidget *popup, const QString &name)
{
    askedFirst();
    popup->setProperty(isPopup, true);
    popup->setAccessibleName(name);
    new OpenCloseNotice(popup);
}

} // namespace PopupAccess
