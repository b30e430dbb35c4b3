/*
 * Covers the update check from its parts to the whole: how a version is shown, which feeds count
 * as an offer, how versions compare and when the checker fetches. The checker gets a fetch
 * function that only notes the address and keeps the callback, and a clock set by hand. A test
 * therefore decides when and how a fetch is answered, and can look at the checker while it is
 * still waiting.
 */
#include "app/support/Updates.h"
#include "stores/DefaultsStore.h"
#include "stores/SettingKeys.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The build goes only when it stands in brackets at the end and equals the given one. It goes
// once: "1.4 (57) (57)" with build 57 keeps its first "(57)".
TEST(UserFacingVersion, RemovesOnlyARepeatedBuildAtTheEnd)
{
    struct Case
    {
        const char *shortVersion;
        const char *build;
        const char *expected;
    };
    for (const Case &c : {Case{"1.4 (57)", "57", "1.4"}, Case{"1.4", "57", "1.4"}, Case{"1.4 (57)", "", "1.4 (57)"},
                          Case{"1.4 (56)", "57", "1.4 (56)"}, Case{"1.4 (57) (57)", "57", "1.4 (57)"}})
        EXPECT_EQ(UserFacingVersion::updateDisplayVersion(QString::fromLatin1(c.shortVersion),
                                                          QString::fromLatin1(c.build)),
                  QString::fromLatin1(c.expected))
            << c.shortVersion << " / " << c.build;
}

TEST(UpdateFeed, OnlyAVersionWithAnHttpsPageIsAnOffer)
{
    // The spaces around the version are trimmed on parsing.
    EXPECT_EQ(*UpdateFeed::parse(R"j({"version":" 1.5 ","build":"60","page":"https://orvel.app/get"})j"),
              (UpdateOffer{QStringLiteral("1.5"), QStringLiteral("60"), QUrl(QStringLiteral("https://orvel.app/get"))}));
    // Each feed breaks one condition: a page that isn't https (twice), no version, an empty
    // version, JSON that isn't an object, and no JSON at all.
    for (const char *feed : {R"j({"version":"1.5","page":"http://orvel.app/get"})j",
                             R"j({"version":"1.5","page":"file:///usr/bin/sh"})j", R"j({"page":"https://orvel.app"})j",
                             R"j({"version":"","page":"https://orvel.app"})j", "[1]", "not json"})
        EXPECT_FALSE(UpdateFeed::parse(feed)) << feed;
    // Parts compare as numbers, so 10 is above 9; compared as text, "1.10" would come before
    // "1.9".
    EXPECT_GT(UpdateFeed::compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    // A part that is missing counts as zero.
    EXPECT_EQ(UpdateFeed::compareVersions(QStringLiteral("1.0"), QStringLiteral("1")), 0);
    EXPECT_LT(UpdateFeed::compareVersions(QStringLiteral("0.1.0"), QStringLiteral("0.1.1")), 0);
    EXPECT_GT(UpdateFeed::compareVersions(QStringLiteral("1.5 (60)"), QStringLiteral("1.4")), 0);
}

// The members above the checker are what it is given or what its callbacks touch, so it has to be
// built last and destroyed first. The callbacks capture this, so a Rig can't be moved.
struct Rig
{
    QTemporaryDir dir;
    DefaultsStore defaults{dir.filePath(QStringLiteral("Orvel.conf"))};
    QDateTime clock = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
    QList<QUrl> fetched;
    std::function<void(Expected<QByteArray>)> pending;
    UpdateChecker checker{&defaults, QStringLiteral("1.4"),
                          [this](const QUrl &url, std::function<void(Expected<QByteArray>)> done) {
                              fetched << url;
                              // Nothing is answered here: the check stays open until the test
                              // calls pending with data or a Failure.
                              pending = std::move(done);
                          },
                          [this] { return clock; }};
};

TEST(UpdateChecker, WithoutAFeedThereIsNothingToCheck)
{
    Rig rig;
    EXPECT_FALSE(rig.checker.isConfigured());
    EXPECT_FALSE(rig.checker.canCheckForUpdates());
    // Neither a user's check nor an automatic one may reach the fetch function without a feed; the
    // empty list below proves it for both.
    rig.checker.checkForUpdates();
    rig.checker.checkIfDue();
    // A plain http address counts as no feed at all.
    rig.defaults.setString(QString::fromLatin1(SettingKeys::updateFeed), QStringLiteral("http://orvel.app/feed"));
    EXPECT_FALSE(rig.checker.isConfigured());
    rig.checker.checkForUpdates();
    EXPECT_TRUE(rig.fetched.isEmpty());

    // A feed the build was made with counts, unless the defaults name another.
    rig.defaults.remove(QString::fromLatin1(SettingKeys::updateFeed));
    rig.checker.setBuiltInFeed(QStringLiteral("https://orvel.app/built-in.json"));
    EXPECT_EQ(rig.checker.feed(), QUrl(QStringLiteral("https://orvel.app/built-in.json")));
    rig.defaults.setString(QString::fromLatin1(SettingKeys::updateFeed), QStringLiteral("https://example.org/f.json"));
    EXPECT_EQ(rig.checker.feed(), QUrl(QStringLiteral("https://example.org/f.json")));
}

TEST(UpdateChecker, AUserCheckTellsANewerVersionAndCannotStartTwice)
{
    Rig rig;
    rig.defaults.setString(QString::fromLatin1(SettingKeys::updateFeed), QStringLiteral("https://orvel.app/feed.json"));
    ASSERT_TRUE(rig.checker.canCheckForUpdates());
    QSignalSpy results(&rig.checker, &UpdateChecker::checked);
    QSignalSpy can(&rig.checker, &UpdateChecker::canCheckForUpdatesChanged);
    rig.checker.checkForUpdates();
    EXPECT_FALSE(rig.checker.canCheckForUpdates());
    // The first check is still unanswered, so this call must not fetch again.
    rig.checker.checkForUpdates();
    EXPECT_EQ(rig.fetched.size(), 1);
    // The feed repeats the build in its version, and the message expected below shows 1.5 without
    // it.
    rig.pending(Expected{QByteArray(R"j({"version":"1.5 (60)","build":"60","page":"https://orvel.app/get"})j")});
    EXPECT_TRUE(rig.checker.canCheckForUpdates());
    // One change when the check started and one when it was answered; the ignored second call adds
    // none.
    EXPECT_EQ(can.size(), 2);
    ASSERT_EQ(results.size(), 1);
    // The result travels as the signal's first argument, wrapped in a QVariant by the spy.
    const auto result = results.first().first().value<UpdateChecker::Result>();
    ASSERT_EQ(result.outcome, UpdateChecker::Outcome::newer);
    ASSERT_TRUE(result.offer);
    EXPECT_TRUE(result.userInitiated);
    EXPECT_EQ(result.message, QStringLiteral("Orvel 1.5 is available. You have 1.4."));
    EXPECT_EQ(result.offer->page, QUrl(QStringLiteral("https://orvel.app/get")));

    rig.checker.checkForUpdates();
    // The offered version equals the running 1.4, so the outcome is up to date even though the
    // feed is valid.
    rig.pending(Expected{QByteArray(R"j({"version":"1.4","page":"https://orvel.app/get"})j")});
    EXPECT_EQ(results.last().first().value<UpdateChecker::Result>().outcome, UpdateChecker::Outcome::upToDate);
    rig.checker.checkForUpdates();
    // The failure's own text ends the message shown to the user.
    rig.pending(Failure{QStringLiteral("No network.")});
    const auto failed = results.last().first().value<UpdateChecker::Result>();
    EXPECT_EQ(failed.outcome, UpdateChecker::Outcome::failed);
    EXPECT_EQ(failed.message, QStringLiteral("Orvel couldn’t check for updates. No network."));
}

TEST(UpdateChecker, AutomaticChecksRunOnceADayAndOnlyWhenOn)
{
    Rig rig;
    rig.defaults.setString(QString::fromLatin1(SettingKeys::updateFeed), QStringLiteral("https://orvel.app/feed.json"));
    EXPECT_TRUE(rig.checker.automaticallyChecksForUpdates());
    rig.checker.checkIfDue();
    ASSERT_EQ(rig.fetched.size(), 1);
    // Answering closes the open check, so the refusal below comes from the clock and not from a
    // check still under way. The object has no version, yet the day still counts as checked.
    rig.pending(Expected{QByteArray("{}")});
    // One second short of the 86400 in a day; the second added below makes the check due.
    rig.clock = rig.clock.addSecs(86399);
    rig.checker.checkIfDue();
    EXPECT_EQ(rig.fetched.size(), 1);
    rig.clock = rig.clock.addSecs(1);
    // The day is over now, so only the switch holds the check back.
    rig.checker.setAutomaticallyChecksForUpdates(false);
    rig.checker.checkIfDue();
    EXPECT_EQ(rig.fetched.size(), 1);
    rig.checker.setAutomaticallyChecksForUpdates(true);
    // The check skipped while the switch was off is still due and runs at once.
    rig.checker.checkIfDue();
    EXPECT_EQ(rig.fetched.size(), 2);
}

} // namespace
