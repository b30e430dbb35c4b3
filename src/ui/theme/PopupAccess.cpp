#include "ui/theme/PopupAccess.h"

#include "ui/theme/MenuAccessible.h"

#include <QAbstractButton>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

namespace {

const char anchorRole[] = "popupAnchorRole";
const char isPopup[] = "accessiblePopup";
const char namedAfter[] = "accessibleNameIsItsControls";

// A menu of a control of its own (a context menu, a button's menu). A submenu Qt already lists under its menu, and a
// menu of the menu bar under the bar.
bool isControlsMenu(const QObject *object)
{
    const auto *menu = qobject_cast<const QMenu *>(object);
    if (!menu)
        return false;
    const QWidget *control = menu->parentWidget();
    return control && !qobject_cast<const QMenu *>(control) && !qobject_cast<const QMenuBar *>(control);
}

bool heardAsPopup(const QObject *object)
{
    return object && object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow()
           && (object->property(isPopup).toBool() || isControlsMenu(object));
}

QList<QWidget *> openPopupsOf(const QWidget *control)
{
    QList<QWidget *> open;
    for (QObject *child : control->children())
        if (heardAsPopup(child) && static_cast<QWidget *>(child)->isVisible())
            open.append(static_cast<QWidget *>(child));
    return open;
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
            names << (menuButton() ? showMenuAction() : pressed->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        QAbstractButton *pressed = button();
        if (QToolButton *opens = menuButton(); opens && opens->isEnabled()
                                               && (action == showMenuAction() || action == pressAction()))
            opens->showMenu();
        else if (pressed && pressed->isEnabled() && (action == pressAction() || action == toggleAction()))
            pressed->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(widget()); }
    // A tool button whose press opens its menu: pressing it from the reader opens the menu, as a click does.
    QToolButton *menuButton() const
    {
        auto *tool = qobject_cast<QToolButton *>(widget());
        return tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup ? tool : nullptr;
    }

    QList<QWidget *> openPopups() const { return openPopupsOf(widget()); }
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

// A widget of a class of ours that Qt would give its plain interface (asked with the class name "QWidget", once no
// factory answered for its own classes) lists the menus open from it without being marked: a context menu needs
// nothing of its control. The answer hangs on the class alone, so it holds whenever the interface is made; a widget
// being destroyed is no longer of its own class, and is left to Qt, which makes nothing for it.
bool listsItsMenus(const QString &className, const QWidget *widget)
{
    return className == QLatin1String("QWidget") && widget->metaObject() != &QWidget::staticMetaObject;
}

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    if (object == QCoreApplication::instance())
        return new ApplicationAccessible;
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (heardAsPopup(widget)) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            return new MenuAccessible(menu);
        return new PopupAccessible(widget);
    }
    if (const QVariant role = widget->property(anchorRole); role.isValid())
        return new AnchorAccessible(widget, QAccessible::Role(role.toInt()));
    if (listsItsMenus(className, widget))
        return new AnchorAccessible(widget, QAccessible::Client);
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

void tellOpenedOrClosed(QObject *popup, QEvent::Type type)
{
    QAccessibleEvent notice(popup, type == QEvent::Show ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&notice);
}

// Tells the screen reader that the popup joined its control's children when it opens, and left them when it closes.
class OpenCloseNotice : public QObject
{
public:
    explicit OpenCloseNotice(QWidget *popup) : QObject(popup) { popup->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            tellOpenedOrClosed(watched, event->type());
        return QObject::eventFilter(watched, event);
    }
};

// The same for every menu of a control, whoever made it, and a name for one that has none: its control's, as the
// reader says the control ("Examples", "Separator, Dot"), else its window's.
class MenuNotice : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widgets' factory is installed once the application is made, after this filter: the first widget's first
        // event comes later, and before anything could ask for that widget's interface.
        if (!m_first && watched->isWidgetType()) {
            m_first = true;
            askedFirst();
        }
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && isControlsMenu(watched)
            && static_cast<QWidget *>(watched)->isWindow()) {
            auto *menu = static_cast<QMenu *>(watched);
            // Named anew at each opening: the control's name may have changed since.
            if (type == QEvent::Show
                && ((menu->accessibleName().isEmpty() && menu->title().isEmpty()) || menu->property(namedAfter).toBool())) {
                menu->setAccessibleName(controlsName(menu->parentWidget()));
                menu->setProperty(namedAfter, true);
            }
            tellOpenedOrClosed(menu, type);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_first = false;

    static QString controlsName(QWidget *control)
    {
        if (QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control))
            if (const QString name = access->text(QAccessible::Name); !name.isEmpty())
                return name;
        return control->window()->windowTitle();
    }
};

// Watches every widget's Show and Hide for the menus among them; installed with the widgets' application.
void watchMenus()
{
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        application->installEventFilter(new MenuNotice(application));
}
Q_COREAPP_STARTUP_FUNCTION(watchMenus)

} // namespace

namespace PopupAccess {

void anchor(QWidget *control, QAccessible::Role role)
{
    askedFirst();
    control->setProperty(anchorRole, int(role));
}

QList<QWidget *> openFrom(const QWidget *control)
{
    return openPopupsOf(control);
}

void popup(QWidget *popup, const QString &name)
{
    askedFirst();
    popup->setProperty(isPopup, true);
    popup->setAccessibleName(name);
    new OpenCloseNotice(popup);
}

} // namespace PopupAccess
