// A system bus that restarts under a running Orvel: the UDisks2 client connects again instead of failing with "the
// bus isn't available" until Orvel restarts. The bus is a dbus-daemon of the test's own at a fixed address, stopped
// and started again; the service answering on it is a stand-in for UDisks2.
#include "platform/UDisksClient.h"

#include "FakeUDisksManager.h"
#include "support/SpawnedProgram.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RestartableBus
{
public:
    RestartableBus() : m_address(QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"))) {}
    ~RestartableBus() { stop(); }

    QString address() const { return m_address; }

    // Starts the daemon and puts the stand-in service on it, on a connection of its own.
    bool start(FakeUDisksManager &service)
    {
        m_daemon = std::make_unique<SpawnedProgram>(
            QStringLiteral("dbus-daemon"), QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--address=") + m_address,
                                                       QStringLiteral("--print-address=1")});
        if (!m_daemon->isRunning() || m_daemon->readLine(QDeadlineTimer(HangLimit::msecs)).isEmpty())
            return false;
        m_serviceName = QStringLiteral("orvel-udisks-stand-in-%1").arg(++m_starts);
        return service.registerOn(QDBusConnection::connectToBus(m_address, m_serviceName));
    }

    void stop()
    {
        m_daemon.reset(); // killed and reaped
        if (!m_serviceName.isEmpty())
            QDBusConnection::disconnectFromBus(m_serviceName);
        m_serviceName.clear();
        QFile::remove(m_dir.filePath(QStringLiteral("bus")));
    }

private:
    QTemporaryDir m_dir;
    QString m_address;
    std::unique_ptr<SpawnedProgram> m_daemon;
    QString m_serviceName;
    int m_starts = 0;
};

} // namespace

TEST(UDisksReconnect, AfterTheBusRestartsTheClientConnectsAgainWhereAFixedConnectionStaysDead)
{
    // The stand-in answers on a thread of its own: the client's calls block the test's thread.
    QThread serviceThread;
    auto *service = new FakeUDisksManager;
    service->moveToThread(&serviceThread);
    QObject::connect(&serviceThread, &QThread::finished, service, &QObject::deleteLater);
    serviceThread.start();

    RestartableBus bus;
    ASSERT_TRUE(bus.start(*service)) << "dbus-daemon did not start";
    const UDisksClient client(bus.address(), false);
    const UDisksClient fixed(QDBusConnection::connectToBus(bus.address(), QStringLiteral("orvel-fixed")), false);
    EXPECT_TRUE(client.available());
    EXPECT_TRUE(fixed.available());
    const Expected<QVariant> version = client.property(QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                                                       QStringLiteral("org.freedesktop.UDisks2.Manager"),
                                                       QStringLiteral("Version"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->toString(), QStringLiteral("2.9.4"));

    bus.stop();
    EXPECT_FALSE(client.available());
    EXPECT_FALSE(fixed.available());

    ASSERT_TRUE(bus.start(*service)) << "dbus-daemon did not start again";
    // The first call may still meet the old connection before its end is noticed; a later one connects afresh.
    EXPECT_TRUE(waitUntil([&] { return bool(client.available()); }));
    EXPECT_FALSE(fixed.available()) << "a connection once lost stays lost; only a new one reaches the bus";

    QDBusConnection::disconnectFromBus(QStringLiteral("orvel-fixed"));
    serviceThread.quit();
    serviceThread.wait();
}
