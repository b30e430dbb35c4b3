#include "ui/theme/Announcement.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>
#include <QWidget>

namespace {

// AT-SPI's politeness of a live announcement (AtspiLive): polite waits for what the reader is saying.
constexpr int livePolite = 1;

} // namespace

namespace Announcement {

// Qt 6.4's AT-SPI bridge drops QAccessible::Alert, and gives no object attributes (so no `container-live` region):
// a name change alone is heard only when the reader is asked for the object. AT-SPI's own way is the
// Object:Announcement event, which Orca speaks as it comes, politely unless told otherwise, and which Qt's bridge sends
// itself for QAccessibleAnnouncementEvent from Qt 6.8 on. Until then it is sent here, on the connection Qt's bridge
// opened to the accessibility bus (named "a11y"), from the source's own object path, in the form the bridge gives
// every event (type, two details, the data, the application's root), so that the reader finds the sentence's
// object, window and application as for any other event of ours.
void polite(QWidget *source, const QString &sentence)
{
    if (!source || sentence.isEmpty() || !QAccessible::isActive())
        return;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(source);
    if (!access)
        return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(access));
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("Announcement"));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    application.endStructure();
    signal << QString() << livePolite << 0 << QVariant::fromValue(QDBusVariant(sentence))
           << QVariant::fromValue(application);
    bus.send(signal);
}

} // namespace Announcement
