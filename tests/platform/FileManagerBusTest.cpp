/*
 * Sends paths through FileManagerBus over a bus of the test's own and checks what a fake file
 * manager at the other end receives. The fixture connects the client for every test, but the
 * service joins only when a test calls startFileManager; leaving that call out is how a missing
 * file manager is played. Calls and fallbacks arrive through the event loop, so the tests wait for
 * them instead of looking at once.
 */
#include "platform/FileManagerBus.h"

#include "FakeFileManager.h"
#include "volumes/PrivateSessionBus.h"
#include "support/HangLimit.h"

#include <QDBusMessage>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class FileManagerBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in here keeps the test body from running, so the tests can count on a
        // connected client.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        client = bus.connect(QStringLiteral("orvel-reveal-client"));
        ASSERT_TRUE(client.isConnected());
    }

    void startFileManager()
    {
        service = bus.connect(QStringLiteral("orvel-file-manager"));
        ASSERT_TRUE(fileManager.registerOn(service));
    }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    QDBusConnection service{QString()};
    FakeFileManager fileManager;
};

} // namespace

TEST_F(FileManagerBusTest, ShowItemsReceivesTheFileAsAnEncodedUri)
{
    startFileManager();
    bool fellBack = false;
    // Characters that a URL parser would take for a fragment or a query, and a space.
    FileManagerBus::showItems({QStringLiteral("/media/root/CARD A/Shoot #2/clip?.mov")},
                                 [&fellBack] { fellBack = true; }, client);
    ASSERT_TRUE(waitUntil([&] { return !fileManager.calls.isEmpty(); }));
    ASSERT_EQ(fileManager.calls.size(), 1);
    EXPECT_EQ(fileManager.calls.first().method, QStringLiteral("ShowItems"));
    // The space becomes %20, # becomes %23 and ? becomes %3F, while the slashes stay as
    // separators.
    EXPECT_EQ(fileManager.calls.first().uris,
              QStringList{QStringLiteral("file:///media/root/CARD%20A/Shoot%20%232/clip%3F.mov")});
    EXPECT_EQ(QUrl(fileManager.calls.first().uris.first()).toLocalFile(),
              QStringLiteral("/media/root/CARD A/Shoot #2/clip?.mov"));
    // The file manager's answer went out before its answer to this ping: once the ping is back, so is the answer.
    const QDBusMessage ping = QDBusMessage::createMethodCall(service.baseService(), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping"));
    ASSERT_EQ(client.call(ping).type(), QDBusMessage::ReplyMessage);
    // A fallback set off by the earlier answer may still be queued after the blocking call, so
    // pending events are handled before fellBack is judged.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fellBack);
}

TEST_F(FileManagerBusTest, ShowFoldersOpensTheFolder)
{
    startFileManager();
    FileManagerBus::showFolders({QStringLiteral("/srv/Footage/2024")}, {}, client);
    ASSERT_TRUE(waitUntil([&] { return !fileManager.calls.isEmpty(); }));
    EXPECT_EQ(fileManager.calls.first().method, QStringLiteral("ShowFolders"));
    EXPECT_EQ(fileManager.calls.first().uris, QStringList{QStringLiteral("file:///srv/Footage/2024")});
}

TEST_F(FileManagerBusTest, WithoutAFileManagerTheFallbackRuns)
{
    bool fellBack = false;
    FileManagerBus::showItems({QStringLiteral("/srv/a.mov")}, [&fellBack] { fellBack = true; }, client);
    EXPECT_TRUE(waitUntil([&] { return fellBack; }));
}
