/*
 * Checks stored state through temporary folders: the autostart entry that a LoginItem writes and
 * removes, and the support prompt's dates and choice, kept through a DefaultsStore. The first
 * constructor argument of LoginItem decides whether set() touches the disk. In two tests a second
 * object is made over the same storage and compared with the first, so they prove what was stored
 * and not what a member remembers.
 */
#include "app/LoginItem.h"
#include "app/support/SupportPromptStore.h"
#include "stores/DefaultsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

TEST(LoginItem, AnAutostartEntryThatStartsOrvelWithTheAutostartArgument)
{
    QTemporaryDir config;
    // Must be set before the item is made: no folder is passed here, so the path comes from this
    // variable.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString executable = QStringLiteral("/opt/my apps/$orvel\"x\"/orvel");
    LoginItem item(true, executable);
    EXPECT_EQ(item.filePath(), config.path() + QStringLiteral("/autostart/orvel.desktop"));
    EXPECT_FALSE(item.isOn());

    item.set(true);
    EXPECT_TRUE(item.isOn());
    EXPECT_TRUE(item.lastError().isEmpty());
    QFile file(item.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The value is escaped twice. Quoting puts a backslash before $ and ", and the string rule of
    // desktop entries doubles that backslash, so the file holds \\$orvel.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my apps/\\\\$orvel\\\\\"x\\\\\"/orvel\" --autostart\n")))
        << text.toStdString();
    file.close();
    // A second item reads the entry back as on.
    EXPECT_TRUE(LoginItem(true, executable).isOn());

    item.set(false);
    EXPECT_FALSE(item.isOn());
    EXPECT_FALSE(QFile::exists(item.filePath()));
}

TEST(LoginItem, NotLiveItRemembersTheWishAndWritesNothing)
{
    QTemporaryDir config;
    LoginItem item(false, QStringLiteral("/usr/bin/orvel"), config.path());
    item.set(true);
    EXPECT_TRUE(item.isOn());
    EXPECT_FALSE(QFile::exists(item.filePath()));
}

TEST(LoginItem, AWriteThatFailsKeepsTheSystemsMessage)
{
    QTemporaryDir config;
    QFile blocker(config.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    LoginItem item(true, QStringLiteral("/usr/bin/orvel"), config.path() + QStringLiteral("/autostart"));
    item.set(true);
    // After a failed write the item reports the state on disk, not the wish.
    EXPECT_FALSE(item.isOn());
    EXPECT_FALSE(item.lastError().isEmpty());
}

TEST(SupportPromptStore, TheFirstLaunchIsWrittenWithTheNextSaveAndLaterMovesTheNextAsk)
{
    QTemporaryDir folder;
    DefaultsStore defaults(folder.path() + QStringLiteral("/Orvel.conf"));
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    SupportPromptStore store(&defaults, [&] { return now; });
    EXPECT_EQ(store.state().firstLaunch, now);
    // The first launch is held in memory until choose() saves.
    EXPECT_FALSE(defaults.contains(QStringLiteral("supportPromptFirstLaunch")));

    store.setShowing(true);
    now = now.addDays(1);
    store.choose(SupportPromptChoice::later);
    EXPECT_FALSE(store.isShowing());
    EXPECT_EQ(store.state().nextAskDate, now.addSecs(SupportPromptStore::laterSeconds));

    SupportPromptStore again(&defaults, [&] { return now.addDays(5); });
    // The second clock runs five days ahead, so equal states show that the first launch was read
    // back and not taken anew.
    EXPECT_EQ(again.state(), store.state());
    bool opened = false;
    again.choose(SupportPromptChoice::support, [&] { opened = true; });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(again.state().neverAskAgain);
}
