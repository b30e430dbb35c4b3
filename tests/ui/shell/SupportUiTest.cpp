/*
 * These tests drive the support prompt, the settings credits footer, the crash report offer and
 * the update settings section as real widgets, with clicks and keys, and check what the user would
 * see and what is stored. The prompt tests share CardRig, which puts a SupportPromptStore on a
 * temporary settings file and an overlay in a window on a frozen clock. A test asks the store to
 * show the prompt, answers through the card, then reads the answer back from the store or the
 * settings and plays the animation to its end. The other tests pass in callbacks that record
 * calls, so no browser or mail program is opened.
 */
#include "app/support/SupportPromptStore.h"
#include "app/support/Updates.h"
#include "stores/DefaultsStore.h"
#include "ui/shell/CrashReportOffer.h"
#include "ui/shell/SettingsCreditsFooter.h"
#include "ui/shell/SupportPromptCard.h"
#include "ui/shell/UpdateSettingsSection.h"
#include "ui/theme/ThemeTestSupport.h"
#include "stores/SettingKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The store's clock always gives this moment, so dates counted from an answer can be compared
// exactly.
const QDateTime answeredAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);

// Members are built in this order and destroyed in reverse. The settings file needs the folder's
// path, the store needs the address of the settings, and the window with its overlay goes before
// the store that the overlay was given.
struct CardRig
{
    QTemporaryDir dir;
    DefaultsStore defaults{dir.filePath(QStringLiteral("Orvel.conf"))};
    SupportPromptStore store{&defaults, [] { return answeredAt; }};
    int tipJarOpened = 0;
    FrozenTheme frozen;
    QMainWindow window;
    SupportPromptOverlay *overlay = nullptr;

    // The appearance, with or without reduced motion, is fixed before the window exists. The
    // window is attached to the frozen theme before it is shown, so its first frame already runs
    // on the test's clock.
    explicit CardRig(bool reducedMotion = false)
        : frozen(ThemeID::standard, AppAppearance::light, withMotion(reducedMotion))
    {
        window.setCentralWidget(new QWidget);
        window.resize(1080, 660);
        overlay = new SupportPromptOverlay(store, [this] { ++tipJarOpened; }, &window);
        frozen.attach(window);
        window.show();
    }
    // Only the store is told. The overlay has to follow it at once, since no events are processed
    // and no time passes before the check.
    void showCard()
    {
        store.setShowing(true);
        EXPECT_TRUE(overlay->isVisible());
    }
    // The card's coming or going, played to its end on the frozen clock.
    double settle()
    {
        frozen.run(1.0);
        return overlay->presence();
    }
    // Checks that the overlay is really hidden once its leaving has played out. A faded but still
    // visible overlay would go on covering the content.
    bool waitGone()
    {
        settle();
        return !overlay->isVisible();
    }
};

TEST(SupportPromptCard, ShowsItsTextsAndLiesCentredOverTheContentWhileAsked)
{
    CardRig rig;
    EXPECT_FALSE(rig.overlay->isVisible());
    rig.showCard();
    SupportPromptCard *card = rig.overlay->card();
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Support Orvel"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("Orvel is made by one person at Orvel Studio. If it saves you time, you can chip in on "
                             "Ko-fi. Thank you!"));
    EXPECT_EQ(card->neverButton()->text(), QStringLiteral("Don’t Ask Again"));
    EXPECT_EQ(card->laterButton()->text(), QStringLiteral("Maybe Later"));
    EXPECT_EQ(card->supportButton()->text(), QStringLiteral("Support Orvel"));
    EXPECT_EQ(card->supportButton()->toolTip(), QStringLiteral("Opens https://ko-fi.com/orvelapp in your browser"));
    EXPECT_EQ(card->accessibleName(), QStringLiteral("Support Orvel"));
    // The overlay covers the central widget exactly, so centring the card in the overlay also
    // centres it over the content.
    EXPECT_EQ(rig.overlay->geometry(), rig.window.centralWidget()->geometry());
    // The card is still below its place while it rises, so its position is checked only after the
    // animation has ended.
    ASSERT_GE(rig.settle(), 0.999);
    // One pixel of slack allows for whole-number rounding when a size is odd.
    EXPECT_NEAR(card->geometry().center().x(), rig.overlay->width() / 2, 1);
    EXPECT_NEAR(card->geometry().center().y(), rig.overlay->height() / 2, 1);
    // The widget is wider than the card the user sees, because the shadow is drawn within its left
    // and right margins.
    EXPECT_EQ(card->width(), SupportPromptCard::cardWidth + SupportPromptCard::shadowMargins.left()
                                 + SupportPromptCard::shadowMargins.right());
}

TEST(SupportPromptCard, RisesIntoPlaceUnlessMotionIsReduced)
{
    // Each pass gets its own rig, so the second card starts from its first frame too.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardRig rig(reduced);
        rig.showCard();
        // Before the first frame: faded out, and 16 points low unless motion is reduced.
        SupportPromptCard *card = rig.overlay->card();
        // Where the card's top will rest. Positions below are measured from here, and a positive
        // difference means the card is lower.
        const int centredTop = (rig.overlay->height() - card->height()) / 2;
        EXPECT_EQ(card->y() - centredTop, reduced ? 0 : SupportPromptOverlay::slideDistance);
        // A tenth of a second in, it is on its way up (or, with reduced motion, fading in where it will stay).
        const std::vector<Trace> t = follow(rig.frozen, 0.1, {[&] { return double(card->y() - centredTop); },
                                                              [&rig] { return rig.overlay->presence(); }},
                                            0.1);
        // The traces come back in the order of the two probes passed above: the distance from the
        // resting place, then the presence.
        const Trace &low = t[0], &presence = t[1];
        if (reduced) {
            EXPECT_EQ(low.highest, 0.0);
        } else {
            EXPECT_GT(low.at, 0.0);
            // Strictly between the two ends: the card has left its starting place but not yet
            // arrived.
            EXPECT_LT(low.at, SupportPromptOverlay::slideDistance);
        }
        EXPECT_GT(presence.at, 0.0);
        EXPECT_LT(presence.at, 1.0);
        ASSERT_GE(rig.settle(), 0.999);
        EXPECT_NEAR(card->y(), centredTop, 1);
    }
}

// Accepting counts as a final answer: the tip page opens once, the prompt closes, and the user is
// not asked again.
TEST(SupportPromptCard, SupportSavesHidesAndOpensTheTipPage)
{
    CardRig rig;
    rig.showCard();
    QTest::mouseClick(rig.overlay->card()->supportButton(), Qt::LeftButton);
    EXPECT_EQ(rig.tipJarOpened, 1);
    EXPECT_FALSE(rig.store.isShowing());
    // Read from the settings by key rather than through the store, so it proves that the answer
    // was saved. A key that was never written counts as false and fails the check.
    EXPECT_TRUE(rig.defaults.storedBool(QStringLiteral("supportPromptNeverAskAgain")).value_or(false));
    EXPECT_TRUE(rig.waitGone());
}

TEST(SupportPromptCard, DontAskAgainOpensNothing)
{
    CardRig rig;
    rig.showCard();
    QTest::mouseClick(rig.overlay->card()->neverButton(), Qt::LeftButton);
    EXPECT_EQ(rig.tipJarOpened, 0);
    EXPECT_TRUE(rig.store.state().neverAskAgain);
    // Never asking again leaves no next date, unlike Maybe Later, which sets one.
    EXPECT_FALSE(rig.store.state().nextAskDate);
    EXPECT_TRUE(rig.waitGone());
}

TEST(SupportPromptCard, EscapeIsMaybeLaterThirtyDaysFromTheAnswer)
{
    CardRig rig;
    rig.showCard();
    QTest::keyClick(rig.overlay->card(), Qt::Key_Escape);
    EXPECT_EQ(rig.tipJarOpened, 0);
    EXPECT_FALSE(rig.store.state().neverAskAgain);
    // The answer falls on 14 December 2026 at 10:00 UTC, so the next question is due on 13 January
    // 2027 at 10:00 UTC.
    EXPECT_EQ(rig.store.state().nextAskDate, answeredAt.addDays(30));
    // The stored value must convert back to the same moment, or a later run would ask on another
    // day.
    EXPECT_EQ(rig.defaults.object(QStringLiteral("supportPromptNextAskDate")).toDateTime(), answeredAt.addDays(30));
    EXPECT_TRUE(rig.waitGone());
}

TEST(CreditsFooter, ItemsOpenTheirPlacesAndTheDotsHaveNoText)
{
    QList<QUrl> opened;
    int reports = 0;
    // The footer gets its actions from outside: one opens a URL, the other starts a bug report.
    // The test only records the calls.
    SettingsCreditsFooter footer({[&opened](const QUrl &url) { opened << url; }, [&reports] { ++reports; },
                                  QStringLiteral("1.4")});
    EXPECT_EQ(footer.findChild<QLabel *>(QStringLiteral("madeBy"))->text(), QStringLiteral("Made by Orvel Studio"));
    EXPECT_EQ(footer.supportLink()->text(), QStringLiteral("Support"));
    EXPECT_EQ(footer.supportLink()->toolTip(), QStringLiteral("Email support@orvel.app"));
    EXPECT_EQ(footer.reportBugLink()->text(), QStringLiteral("Report a Bug…"));
    EXPECT_EQ(footer.reportBugLink()->toolTip(), QStringLiteral("Email a bug report with Orvel’s recent log attached"));
    EXPECT_EQ(footer.tipJarLink()->accessibleName(), QStringLiteral("Tip Jar"));
    EXPECT_EQ(footer.tipJarLink()->toolTip(), QStringLiteral("Leave an optional tip for Orvel on Ko-fi"));
    const QList<QWidget *> dots = footer.findChildren<QWidget *>(QStringLiteral("separator"));
    EXPECT_EQ(dots.size(), 3);
    // The dots are decoration, so they carry no accessible name for a screen reader to announce.
    for (const QWidget *dot : dots)
        EXPECT_TRUE(dot->accessibleName().isEmpty());

    footer.supportLink()->click();
    footer.reportBugLink()->click();
    footer.tipJarLink()->click();
    // Three clicks give only two URLs, because the bug report goes through its own callback. The
    // assertion also guards the two index lookups that follow.
    ASSERT_EQ(opened.size(), 2);
    // Only the subject is taken out of the address, so the check doesn't depend on the rest of the
    // mail link.
    EXPECT_EQ(QUrlQuery(opened.at(0)).queryItemValue(QStringLiteral("subject")), QStringLiteral("Orvel Support"));
    EXPECT_EQ(opened.at(1), QUrl(QStringLiteral("https://ko-fi.com/orvelapp")));
    EXPECT_EQ(reports, 1);
}

TEST(CrashReportOffer, AsksWithSendAsTheDefaultAndSendsOnlyOnThat)
{
    QMainWindow window;
    window.show();
    // The offer is made twice on the same window, once accepted and once declined, so the second
    // round also shows that an answered box doesn't get in the way of a new one.
    for (const bool send : {true, false}) {
        int sent = 0;
        // The call returns while the box is still open, which lets the test press its keys. The
        // counter lives only for this pass, so the box has to be answered before the pass ends.
        QMessageBox *box = CrashReportOffer::show(&window, [&sent] { ++sent; });
        EXPECT_EQ(box->text(), QStringLiteral("Orvel quit unexpectedly last time. Send a crash report?"));
        EXPECT_EQ(box->informativeText(),
                  QStringLiteral("This opens a new email to Orvel Support with the crash report and Orvel’s recent log "
                                 "attached. File, card and drive names are left out. You can read it over before "
                                 "sending."));
        // With a parent, only that window is blocked. Without one, as at the end of this test, the
        // whole application is.
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        auto *sendButton = box->findChild<QPushButton *>(QStringLiteral("sendReport"));
        ASSERT_NE(sendButton, nullptr);
        EXPECT_EQ(box->defaultButton(), sendButton);
        EXPECT_EQ(sendButton->text(), QStringLiteral("Send Report"));
        // Return goes to the box, not to the button, so it sends the report only because Send
        // Report is the default button.
        if (send)
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(sent, send ? 1 : 0);
    }
    QMessageBox *alone = CrashReportOffer::show(nullptr, {});
    EXPECT_EQ(alone->windowModality(), Qt::ApplicationModal);
    alone->close();
}

TEST(UpdateSettingsSection, ShownOnlyWithAFeedAndFollowsTheSetting)
{
    QTemporaryDir dir;
    DefaultsStore defaults(dir.filePath(QStringLiteral("Orvel.conf")));
    {
        // The first checker has no feed set. It and its section end with this block, before the
        // feed is stored for the second checker.
        UpdateChecker checker(&defaults, QStringLiteral("1.4"), {});
        QWidget general;
        auto *section = new UpdateSettingsSection(checker, &general);
        // A child widget is visible only when its parent is, so the parent is shown first.
        // Otherwise the check below would pass whatever the section did.
        general.show();
        EXPECT_FALSE(section->isVisible());
    }
    // The feed is stored before the second checker and its section are built, so both start with
    // it in place.
    defaults.setString(QString::fromLatin1(SettingKeys::updateFeed), QStringLiteral("https://orvel.app/feed.json"));
    UpdateChecker checker(&defaults, QStringLiteral("1.4"), {});
    UpdateSettingsSection section(checker);
    section.show();
    EXPECT_TRUE(section.isVisible());
    EXPECT_EQ(section.title(), QStringLiteral("Updates"));
    // Nothing has been stored for this setting yet, so automatic checks are on by default.
    EXPECT_TRUE(section.automaticChecks()->isChecked());
    EXPECT_EQ(section.footer()->text(), QStringLiteral("Orvel checks for a new version once a day. You can also choose "
                                                       "Help ▸ Check for Updates… any time."));
    // The link works both ways: the click changes the checker, and a change made on the checker
    // moves the box back without a click.
    section.automaticChecks()->click();
    EXPECT_FALSE(checker.automaticallyChecksForUpdates());
    checker.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(section.automaticChecks()->isChecked());
}

} // namespace
