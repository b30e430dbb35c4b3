/*
 * Runs the import prompter over a private session bus against the fake service, and checks whether
 * a card ends up as a notification or as a panel. Client and service have separate connections, so
 * calls, replies and signals arrive only as the event loop runs. The tests therefore wait for a
 * log line or a recorded call before they check a result, and flush a sender before they check
 * that nothing happened.
 */
#include "volumes/ImportPrompter.h"

#include "FakeImportHost.h"
#include "FakeNotificationService.h"
#include "FakePromptPresenter.h"
#include "LogCapture.h"
#include "PrivateSessionBus.h"
#include "platform/DesktopNotifications.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDBusPendingCallWatcher>
#include <QTest>

using ImportPromptPolicy::Verdict;

namespace {

class ImportNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a bus.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        client = bus.connect(QStringLiteral("orvel-client"));
        ASSERT_TRUE(client.isConnected());
        host.cards = {eos, other};
    }

    void startService()
    {
        ASSERT_TRUE(service.registerOn(bus.connect(QStringLiteral("orvel-service"))));
    }

    void makePrompter()
    {
        prompter = std::make_unique<ImportPrompter>(
            true, std::make_unique<DesktopNotifications>(client), &ImportPrompter::evaluate,
            [] { return MountDebouncer::Clock::now(); });
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. It stays
        // valid only as long as the prompter keeps this presenter.
        auto presenter = std::make_unique<FakePromptPresenter>();
        panels = presenter.get();
        prompter->setPresenter(std::move(presenter));
        prompter->setModel(&host);
        prompter->registerWithNotificationCenter();
    }

    bool waitForLine(const QString &line) const
    {
        // The whole log is searched, so a line from an earlier step satisfies the wait at once.
        // Wait for a line that only the awaited step can write.
        return waitUntil([&] { return log.lines().contains(line); });
    }

    // Messages from one sender arrive in order: once a ping from `from` to the client is answered, every signal that
    // `from` emitted before it has reached the client, or never will.
    void flush(const QDBusConnection &from)
    {
        // The D-Bus library answers Peer.Ping itself, so the client needs no object at this path.
        QDBusMessage ping = QDBusMessage::createMethodCall(client.baseService(), QStringLiteral("/"),
                                                           QStringLiteral("org.freedesktop.DBus.Peer"),
                                                           QStringLiteral("Ping"));
        // The call does not block: the event loop keeps turning while the reply is awaited, so the
        // client can handle the signals that came before the ping.
        QDBusPendingCallWatcher watcher(from.asyncCall(ping));
        ASSERT_TRUE(waitUntil([&] { return watcher.isFinished(); }));
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the prompter goes before the host, the client
    // connection and the bus that it works with. Keep it below them.
    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    FakeNotificationService service;
    FakeImportHost host;
    std::unique_ptr<ImportPrompter> prompter;
    FakePromptPresenter *panels = nullptr; // owned by the prompter
    LogCapture log;
    // One card has a UUID and the other has none.
    const CardVolume eos{QStringLiteral("/media/u/EOS_DIGITAL"), QStringLiteral("EOS_DIGITAL"), QStringLiteral("1A2B")};
    const CardVolume other{QStringLiteral("/media/u/OTHER"), QStringLiteral("Other card"), std::nullopt};
};

} // namespace

TEST_F(ImportNotificationTest, PostsTheCardWithItsActionsAndImportsOnAnswer)
{
    startService();
    makePrompter();
    ASSERT_TRUE(waitForLine(QStringLiteral("Notifications at launch: authorization authorized, alerts enabled, style 2")));

    // The true result comes before the service has answered, so the posting itself is awaited
    // through the log.
    EXPECT_TRUE(prompter->promptIfAllowed(eos, Verdict::prompt(), false));
    ASSERT_TRUE(waitForLine(QStringLiteral("Posted the notification \"EOS_DIGITAL card connected\"")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Prompting for /media/u/EOS_DIGITAL: notification authorization authorized, alerts enabled")));
    ASSERT_EQ(service.posted.size(), 1);
    const FakeNotificationService::Posted notification = service.posted[0];
    EXPECT_EQ(notification.appName, QStringLiteral("Orvel"));
    EXPECT_EQ(notification.summary, QStringLiteral("EOS_DIGITAL card connected"));
    EXPECT_EQ(notification.body, QStringLiteral("Import with Orvel?"));
    // The list alternates key and label, so its eight strings make four actions. Two of them are
    // labelled Import, under the keys default and import; an answer carries the key, not the
    // label.
    EXPECT_EQ(notification.actions,
              (QStringList{QStringLiteral("default"), QStringLiteral("Import"), QStringLiteral("import"),
                           QStringLiteral("Import"), QStringLiteral("ignore"), QStringLiteral("Ignore"),
                           QStringLiteral("dontAsk"), QStringLiteral("Don’t Ask for This Card")}));
    EXPECT_EQ(notification.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("app.orvel"));
    EXPECT_FALSE(panels->isShowing(eos.url));

    service.emitAction(notification.id, QStringLiteral("import"));
    ASSERT_TRUE(waitUntil([&] { return !host.shownForImport.isEmpty(); }));
    EXPECT_EQ(host.shownForImport, QList<CardVolume>{eos});
}

TEST_F(ImportNotificationTest, ActionsFromOtherSendersOrForOtherIdsDoNothing)
{
    startService();
    makePrompter();
    prompter->promptIfAllowed(eos, Verdict::prompt(), false);
    ASSERT_TRUE(waitUntil([&] { return !service.posted.isEmpty(); }));
    // The service records the call before its reply reaches the client. Waiting for the client's
    // own line as well makes sure that it knows the id before any action arrives.
    ASSERT_TRUE(waitForLine(QStringLiteral("Posted the notification \"EOS_DIGITAL card connected\"")));
    const uint id = service.posted[0].id;

    // Anyone on the session bus can emit the service's signal.
    QDBusConnection intruder = bus.connect(QStringLiteral("orvel-intruder"));
    // Path, interface, signal name and id all match a real answer, so the sender is the only
    // ground for turning this one down.
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    forged << id << QStringLiteral("dontAsk");
    intruder.send(forged);
    // Order holds only within one sender, so the intruder and the service are each flushed over
    // their own connection.
    flush(intruder);
    // The only notification here has id 41, so 48 was never given out.
    service.emitAction(id + 7, QStringLiteral("import"));
    service.emitAction(id, QStringLiteral("ignore"));
    flush(bus.connect(QStringLiteral("orvel-service")));

    // Without the flushes these checks could pass just because the signals were still on their
    // way.
    EXPECT_TRUE(host.shownForImport.isEmpty());
    EXPECT_TRUE(host.ignoredCards.isEmpty());

    // The ignore answer used up the notification: a later answer for the same id is not ours any more.
    service.emitAction(id, QStringLiteral("import"));
    flush(bus.connect(QStringLiteral("orvel-service")));
    EXPECT_TRUE(host.shownForImport.isEmpty());
}

TEST_F(ImportNotificationTest, UnmountingACardClosesOnlyItsNotification)
{
    startService();
    makePrompter();
    prompter->promptIfAllowed(eos, Verdict::prompt(), false);
    prompter->promptIfAllowed(other, Verdict::prompt(), false);
    ASSERT_TRUE(waitForLine(QStringLiteral("Posted the notification \"Other card connected\"")));
    ASSERT_TRUE(waitForLine(QStringLiteral("Posted the notification \"EOS_DIGITAL card connected\"")));
    // The id is found by its summary, so the test does not depend on which of the two posts
    // arrived first.
    const uint eosId = service.posted[0].summary.startsWith(u"EOS") ? service.posted[0].id : service.posted[1].id;

    prompter->cardRemoved(eos);
    ASSERT_TRUE(waitUntil([&] { return !service.closed.isEmpty(); }));
    EXPECT_EQ(service.closed, QList<uint>{eosId});

    // A response that arrives afterwards finds no notification of ours.
    service.emitAction(eosId, QStringLiteral("import"));
    flush(bus.connect(QStringLiteral("orvel-service")));
    EXPECT_TRUE(host.shownForImport.isEmpty());
}

TEST_F(ImportNotificationTest, ARefusedNotificationFallsBackToOnePanel)
{
    // The service still offers actions, so the prompter does try to post and learns of the refusal
    // only from the error reply.
    service.refuseNotify = true;
    startService();
    makePrompter();
    prompter->promptIfAllowed(eos, Verdict::prompt(), false);
    ASSERT_TRUE(waitUntil([&] { return panels->isShowing(eos.url); }));
    EXPECT_EQ(log.errors(), QStringList{QStringLiteral(
                                "Posting the notification failed (Too many notifications): showing the panel")});
    // Counts the lines, because isShowing() would look the same if the panel had been shown twice.
    EXPECT_EQ(log.lines().count(QStringLiteral("Showed the import panel for /media/u/EOS_DIGITAL")), 1);
}

TEST_F(ImportNotificationTest, WithoutAServiceOrWithoutActionsThePanelIsUsed)
{
    // The bus is running, but nobody owns the service name yet.
    makePrompter();
    prompter->promptIfAllowed(eos, Verdict::prompt(), false);
    ASSERT_TRUE(waitUntil([&] { return panels->isShowing(eos.url); }));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Prompting for /media/u/EOS_DIGITAL: notification authorization denied, alerts notSupported")));

    // The service appears after the prompter was set up, so the second prompt has to go by what is
    // true now, not by what was found at launch.
    service.capabilityList = {QStringLiteral("body")};
    startService();
    prompter->promptIfAllowed(other, Verdict::prompt(), false);
    ASSERT_TRUE(waitUntil([&] { return panels->isShowing(other.url); }));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Notification alerts are off for Orvel (alerts disabled, style 1): showing the panel instead")));
    EXPECT_TRUE(service.posted.isEmpty());

    // Unmounting closes the panel.
    prompter->cardRemoved(other);
    // Checked without a wait: closing a panel involves no bus traffic.
    EXPECT_FALSE(panels->isShowing(other.url));
}

TEST_F(ImportNotificationTest, WithoutASessionBusThePanelIsUsed)
{
    // A name that was never connected gives a connection that is not open. It must replace the
    // client before makePrompter(), which hands the connection on.
    client = QDBusConnection(QStringLiteral("orvel-no-bus"));
    ASSERT_FALSE(client.isConnected());
    makePrompter();
    prompter->promptIfAllowed(eos, Verdict::prompt(), false);
    ASSERT_TRUE(waitUntil([&] { return panels->isShowing(eos.url); })) << "the prompt waited for a bus";
}
