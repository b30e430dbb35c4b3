/*
 * Drives the application's support commands against a real main window: About, support mail, tips,
 * update checks, crash offers and the support card. Each test builds a Rig, then an AppDelegate on
 * its model and window, and triggers menu actions by object name or calls the delegate directly.
 * Links that would leave the application land in the rig's `opened` list, where their addresses
 * and mail texts are read. Settings, stored state and crash files have to be in place before the
 * delegate that should see them is built. Tests of what happens at the next start build several
 * delegates in turn on one rig.
 */
#include "support/Screenshots.h"
#include "app/support/BugReporter.h"
#include "app/support/CrashReports.h"
#include "app/support/SupportPromptStore.h"
#include "orvel/AppDelegate.h"
#include "orvel/EntryFixture.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsTab.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/shell/SettingsCreditsFooter.h"
#include "ui/shell/SettingsHost.h"
#include "ui/shell/UpdateSettingsSection.h"
#include "stores/SettingKeys.h"
#include "support/HangLimit.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// What outlives a single run of the application: the model and its defaults, the window, the crash
// folder and the links opened so far. It is declared before any delegate, so it is destroyed after
// it. `crashes` is initialised from `entry` and so must stay below it.
struct Rig
{
    EntryRig entry;
    MainWindow window;
    QList<QUrl> opened;
    QString crashes = entry.path(QStringLiteral("crashes"));

    // The options point back into this rig through the captured `this`, so the rig must neither
    // move nor end while a delegate made from them is alive.
    AppDelegate::Options options(bool atLogin = false)
    {
        // The version given here is the one that the About box, the mail texts and the update
        // result are expected to repeat.
        AppDelegate::Options options{atLogin, [] { return true; }, entry.defaults.get(), QStringLiteral("0.1.0")};
        options.crashDirectory = crashes;
        // Records the link in place of opening it, and reports success so that the caller takes it
        // as opened.
        options.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        // No mail program: the report goes out as a mail link, which the test sees.
        options.mailProgram = entry.path(QStringLiteral("no-mail-program"));
        return options;
    }
};

// Decodes the value fully, so tests compare plain text: "Orvel%20Support" comes back as "Orvel
// Support", and %0A as a line break. A missing item gives an empty string.
QString queryItem(const QUrl &url, const char *name)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

TEST(SupportCommands, AboutNamesOrvelAndItsVersionWithItsIcon)
{
    Rig rig;
    AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
    delegate.launch();
    rig.window.findChild<QAction *>(QStringLiteral("about"))->trigger();
    // The trigger returns with the box still open, so its texts can be read here and the test
    // closes it itself.
    QMessageBox *about = delegate.about();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Orvel"));
    EXPECT_EQ(about->text(), QStringLiteral("Orvel"));
    EXPECT_EQ(about->informativeText(), QStringLiteral("Version 0.1.0"));
    EXPECT_FALSE(about->iconPixmap().isNull());
    about->close();
}

TEST(SupportCommands, HelpOpensTheSupportMailAndTheTipPageAndHidesUpdatesWithoutAFeed)
{
    Rig rig;
    AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
    // No launch comes first: these commands already work once the delegate has been built.
    rig.window.findChild<QAction *>(QStringLiteral("contactSupport"))->trigger();
    rig.window.findChild<QAction *>(QStringLiteral("tipJar"))->trigger();
    ASSERT_EQ(rig.opened.size(), 2);
    EXPECT_EQ(queryItem(rig.opened.at(0), "subject"), QStringLiteral("Orvel Support"));
    // The body begins with two line breaks, which leave room for the user's own words above the
    // dash and the version line.
    EXPECT_TRUE(queryItem(rig.opened.at(0), "body").startsWith(QStringLiteral("\n\n—\nOrvel 0.1.0, ")));
    EXPECT_EQ(rig.opened.at(1).scheme(), QStringLiteral("https"));
    // This rig stores no feed address, so there is nothing to check against and the command is
    // hidden.
    EXPECT_FALSE(rig.window.findChild<QAction *>(QStringLiteral("checkForUpdates"))->isVisible());
}

TEST(SupportCommands, WithAFeedTheUpdateCommandChecksAndIsOffWhileChecking)
{
    Rig rig;
    // Stored before the delegate is built, so that it finds a feed from the start.
    rig.entry.defaults->setString(QString::fromLatin1(SettingKeys::updateFeed),
                                  QStringLiteral("https://orvel.app/feed.json"));
    // The automatic check of the launch is not due: one was made just now.
    rig.entry.defaults->setObject(QString::fromLatin1(SettingKeys::lastUpdateCheck), QDateTime::currentDateTimeUtc());
    // Holds the callback of a fetch in progress, so the test decides when the check ends and can
    // look at the state in between. It is captured by reference and therefore declared before the
    // delegate.
    std::function<void(Expected<QByteArray>)> pending;
    AppDelegate::Options options = rig.options();
    options.fetchFeed = [&pending](const QUrl &, std::function<void(Expected<QByteArray>)> done) {
        pending = std::move(done);
    };
    AppDelegate delegate(*rig.entry.model, rig.window, std::move(options));
    delegate.launch();
    // Still empty after the launch, so the fetch seen later comes from the command and not from
    // the automatic check.
    EXPECT_FALSE(pending);
    QAction *check = rig.window.findChild<QAction *>(QStringLiteral("checkForUpdates"));
    EXPECT_TRUE(check->isVisible());
    EXPECT_TRUE(check->isEnabled());
    check->trigger();
    // The fetch has begun and not been answered, so the command is off and a second check cannot
    // be started from it.
    EXPECT_FALSE(check->isEnabled());
    ASSERT_TRUE(pending);
    // Answers the fetch on the spot. Version 0.2 is newer than 0.1.0, so the result offers it, and
    // the command is on again by the time this call returns.
    pending(Expected{QByteArray(R"j({"version":"0.2","page":"https://orvel.app/get"})j")});
    EXPECT_TRUE(check->isEnabled());
    QMessageBox *result = rig.window.findChild<QMessageBox *>(QStringLiteral("updateResult"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), QStringLiteral("Orvel 0.2 is available. You have 0.1.0."));
    // The default button leads to the page named in the feed's answer, not to the feed's own
    // address.
    auto *page = qobject_cast<QPushButton *>(result->defaultButton());
    ASSERT_NE(page, nullptr);
    page->click();
    ASSERT_EQ(rig.opened.size(), 1);
    EXPECT_EQ(rig.opened.first(), QUrl(QStringLiteral("https://orvel.app/get")));
}

// Settings ▸ General as the running application builds it: the credits line at its foot, and the update section,
// whose daily check can be turned off, wherever an update feed is configured.
TEST(SupportCommands, GeneralSettingsEndInTheCreditsAndOfferTheDailyCheckOnlyWithAFeed)
{
    // Each turn has a fresh rig, so the links counted below start from zero. `feed` is both the
    // setup and the expected visibility of the update section.
    for (const bool feed : {false, true}) {
        SCOPED_TRACE(feed ? "with a feed" : "without a feed");
        Rig rig;
        if (feed) {
            rig.entry.defaults->setString(QString::fromLatin1(SettingKeys::updateFeed),
                                          QStringLiteral("https://orvel.app/feed.json"));
            // A check dated now keeps the automatic one from being due at the launch.
            rig.entry.defaults->setObject(QString::fromLatin1(SettingKeys::lastUpdateCheck),
                                          QDateTime::currentDateTimeUtc());
        }
        AppDelegate::Options options = rig.options();
        // Takes the request and never answers, so no update result can appear during the test.
        options.fetchFeed = [](const QUrl &, std::function<void(Expected<QByteArray>)>) {};
        AppDelegate delegate(*rig.entry.model, rig.window, std::move(options));
        delegate.launch();
        delegate.settings().show(SettingsTab::general);
        SettingsWindow *window = delegate.settings().window();
        ASSERT_TRUE(window);
        auto *general = qobject_cast<GeneralSettingsView *>(window->pane(SettingsTab::general));
        ASSERT_TRUE(general);

        auto *credits = qobject_cast<SettingsCreditsFooter *>(general->credits());
        // The cast tells the footer with its links from a plain caption, which would come back as
        // null.
        ASSERT_TRUE(credits) << "General ends in a bare caption";
        EXPECT_TRUE(credits->isVisible());
        // Both links take the same way out as the Help menu's commands, through openUrl, and
        // arrive in the order of the clicks.
        credits->supportLink()->click();
        credits->tipJarLink()->click();
        ASSERT_EQ(rig.opened.size(), 2);
        EXPECT_EQ(queryItem(rig.opened.at(0), "subject"), QStringLiteral("Orvel Support"));
        EXPECT_TRUE(queryItem(rig.opened.at(0), "body").contains(QStringLiteral("Orvel 0.1.0")));
        EXPECT_EQ(rig.opened.at(1).scheme(), QStringLiteral("https"));

        auto *updates = qobject_cast<UpdateSettingsSection *>(general->updateSection());
        ASSERT_TRUE(updates);
        // The section exists in both cases, and only its visibility depends on the feed.
        EXPECT_EQ(updates->isVisible(), feed);
        if (!feed)
            continue;
        // Pictured at its foot, where the update section and the credits are.
        for (QScrollArea *scroll : general->findChildren<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral("settings-general.png")));
        QCheckBox *daily = updates->automaticChecks();
        EXPECT_TRUE(daily->isChecked());
        daily->click();
        // The stored value itself is read. value_or(true) turns a missing value into a failure, so
        // only an explicitly stored false passes.
        EXPECT_FALSE(rig.entry.defaults->storedBool(QString::fromLatin1(SettingKeys::automaticallyChecksForUpdates)).value_or(true));
        window->close();
    }
}

// Crashes a real process that leaves its report in `folder`.
void crashInto(const QString &folder)
{
    QProcess child;
    child.start(QStringLiteral(ORVEL_CRASH_CHILD), {folder, QStringLiteral("segv")});
    ASSERT_TRUE(child.waitForFinished(HangLimit::msecs));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
}

TEST(SupportCommands, ACrashIsOfferedAtTheNextStartOnceAndSentWithItsReport)
{
    Rig rig;
    // The three delegates below stand for three starts on the same rig, so each finds what the one
    // before it recorded.
    crashInto(rig.crashes); // before Orvel ever looked: never offered
    {
        AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
        delegate.launch();
        EXPECT_TRUE(delegate.crashOfferScheduled());
        // Called directly instead of waiting for the scheduled moment, which makes the missing
        // offer below a definite answer and not merely an early look.
        delegate.offerCrashReportOrSupport();
        EXPECT_EQ(delegate.crashOffer(), nullptr);
    }
    // This crash comes after the first delegate has looked, which is what makes it new to the
    // second.
    crashInto(rig.crashes);
    {
        AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
        delegate.launch();
        // The offer comes by itself, a moment after the launch.
        ASSERT_TRUE(waitUntil([&delegate] { return delegate.crashOffer() != nullptr; }));
        QMessageBox *offer = delegate.crashOffer();
        EXPECT_EQ(offer->text(), QStringLiteral("Orvel quit unexpectedly last time. Send a crash report?"));
        EXPECT_EQ(offer->parentWidget(), &rig.window);
        // Attached before the click, so that the spy is in place however soon the report is handed
        // over.
        QSignalSpy handed(&delegate.bugReporter(), &BugReporter::handedOver);
        offer->findChild<QPushButton *>(QStringLiteral("sendReport"))->click();
        // The report is handed over later, from the event loop. The mail link is looked at only
        // after that.
        ASSERT_TRUE(handed.wait(HangLimit::msecs));
        ASSERT_EQ(rig.opened.size(), 1);
        const QString body = queryItem(rig.opened.first(), "body");
        // The opening already tells of the crash, unlike that of a report made from the menu, and
        // the body names the crash file further down.
        EXPECT_TRUE(body.startsWith(QStringLiteral("What happened?\n(Orvel quit unexpectedly.")));
        EXPECT_TRUE(body.contains(QStringLiteral("\nCrash: Orvel-"))) << qPrintable(body);
        EXPECT_TRUE(body.contains(QStringLiteral(".crash\n")));
    }
    {
        // Answered once: not offered again.
        AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
        delegate.launch();
        delegate.offerCrashReportOrSupport();
        EXPECT_EQ(delegate.crashOffer(), nullptr);
    }
}

// Help ▸ Report a Bug… sends the log alone, also with a new crash report waiting: that report goes only with the offer
// at the next start, which still makes it.
TEST(SupportCommands, ReportABugCarriesNoCrashReportAndLeavesANewOneToItsOffer)
{
    Rig rig;
    {
        // Orvel looked once, so a crash after that is new.
        AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
        // A first look with an empty crash folder. Without it the crash below would count as older
        // than the first look and would never be offered.
        delegate.offerCrashReportOrSupport();
        EXPECT_EQ(delegate.crashOffer(), nullptr);
    }
    crashInto(rig.crashes);
    // Makes sure that a report is really waiting, since otherwise its absence from the mail would
    // show nothing.
    ASSERT_EQ(CrashReports::liveFiles(rig.crashes).size(), 1);
    AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
    QSignalSpy handed(&delegate.bugReporter(), &BugReporter::handedOver);
    rig.window.findChild<QAction *>(QStringLiteral("reportBug"))->trigger();
    ASSERT_TRUE(handed.wait(HangLimit::msecs)) << "the bug report was not handed over";
    ASSERT_EQ(rig.opened.size(), 1);
    const QString body = queryItem(rig.opened.first(), "body");
    // The opening is the general question, not the one that mentions an unexpected quit, and
    // neither the crash line nor a crash file's name may follow.
    EXPECT_TRUE(body.startsWith(QStringLiteral("What happened?\n(What were you doing"))) << qPrintable(body);
    EXPECT_FALSE(body.contains(QStringLiteral("Crash: "))) << qPrintable(body);
    EXPECT_FALSE(body.contains(QStringLiteral(".crash"))) << qPrintable(body);

    // The delegate that sent the bug report still offers the crash, so sending did not mark it as
    // dealt with.
    delegate.offerCrashReportOrSupport();
    ASSERT_NE(delegate.crashOffer(), nullptr) << "the crash report was taken by the bug report";
    delegate.crashOffer()->close();
}

TEST(SupportCommands, ALoginLaunchMakesNoCrashOffer)
{
    Rig rig;
    // The argument marks this as a launch at login, the only difference from the default options.
    AppDelegate delegate(*rig.entry.model, rig.window, rig.options(true));
    delegate.launch();
    EXPECT_FALSE(delegate.crashOfferScheduled());
}

TEST(SupportCommands, WithoutACrashADueSupportCardIsShownOverTheWindow)
{
    Rig rig;
    SupportPromptStore &store = rig.entry.model->supportPrompt();
    SupportPromptState state = store.state();
    // A first launch 30 days back and five successful offloads make the card due. The state is
    // read, changed and written back, so its other fields keep their values, and this is done
    // before the delegate exists.
    state.firstLaunch = QDateTime::currentDateTimeUtc().addDays(-30);
    state.successfulOffloads = 5;
    store.setState(state);
    AppDelegate delegate(*rig.entry.model, rig.window, rig.options());
    delegate.launch();
    // With no crash to offer, the same call goes on to the support card. Store and window must
    // agree: the store says it is showing and the prompt is visible.
    delegate.offerCrashReportOrSupport();
    EXPECT_TRUE(store.isShowing());
    ASSERT_NE(delegate.supportPrompt(), nullptr);
    EXPECT_TRUE(delegate.supportPrompt()->isVisible());
    // Escape goes to the card itself, and dismissing it has to reach the store as well.
    QTest::keyClick(delegate.supportPrompt()->card(), Qt::Key_Escape);
    EXPECT_FALSE(store.isShowing());
}

} // namespace
