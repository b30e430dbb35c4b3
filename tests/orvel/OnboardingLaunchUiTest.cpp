// The launch path in-process: the wizard comes first at the launch when the switch is on, never for a login launch
// and never while the switch is off (as every other test leaves it); its last page follows the running application's
// cards.
#include "CardApp.h"

#include "app/onboarding/OnboardingStore.h"
#include "orvel/AppDelegate.h"
#include "orvel/EntryFixture.h"
#include "ui/main/MainWindow.h"
#include "stores/SettingKeys.h"
#include "ui/onboarding/OnboardingDone.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "support/HangLimit.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

AppDelegate::Options options(EntryRig &rig, bool atLogin, bool onboarding)
{
    AppDelegate::Options result{atLogin, [] { return true; }, rig.defaults.get(), QStringLiteral("0.1.0")};
    result.onboarding = onboarding;
    return result;
}

// Counts the times a window is shown.
struct ShowCounter : QObject
{
    explicit ShowCounter(QWidget &window) { window.installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

} // namespace

// The wizard is decided before anything is shown: on a new account it is the launch's first window, and the main
// window is never shown (not even for a moment) until the wizard ends.
TEST(OnboardingLaunch, TheWizardIsTheFirstWindowAndTheMainWindowFollowsIt)
{
    EntryRig rig(true);
    MainWindow window;
    ShowCounter shows(window);
    AppDelegate delegate(*rig.model, window, options(rig, false, true));
    delegate.launch();
    ASSERT_NE(delegate.onboarding().current(), nullptr) << "the launch did not open the wizard";
    EXPECT_TRUE(delegate.onboarding().current()->isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(shows.count, 0) << "the main window was shown before the wizard";
    // Leaving the wizard brings the main window up.
    delegate.onboarding().current()->finish(OnboardingExit::skipped());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(shows.count, 1);
    EXPECT_TRUE(OnboardingStore(rig.defaults.get()).isFinished());
}

TEST(OnboardingLaunch, ALoginLaunchAndTheSwitchedOffLaunchShowNoWizard)
{
    for (const auto &[atLogin, onboarding] : {std::pair{true, true}, std::pair{false, false}}) {
        EntryRig rig(true);
        MainWindow window;
        AppDelegate delegate(*rig.model, window, options(rig, atLogin, onboarding));
        delegate.launch();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate.onboarding().current(), nullptr);
        EXPECT_FALSE(rig.defaults->contains(QLatin1String(SettingKeys::onboardingFinished)));
    }
}

// The wizard's last page in the running application, on a reader that already holds another person's card when the
// user's own goes in: the one card present is offered; of two, none is, until the user picks one (and may pick again);
// the picked card stays offered when the other leaves, and Return takes it to the main window, which shows it
// selected.
TEST(OnboardingLaunch, TheLastPageOffersTheOneCardPresentOrTheOneTheUserPicks)
{
    CardApp app({}, true);
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(waitUntil([&] { return app.delegate->onboarding().current() != nullptr; }));
    OnboardingWindow *wizard = app.delegate->onboarding().current();
    wizard->store().setStep(OnboardingStep::done);
    auto *page = qobject_cast<OnboardingDone *>(wizard->view()->page());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->offeredCard().has_value());
    const auto choices = [&] {
        QStringList shown;
        for (const QPushButton *choice : page->findChildren<QPushButton *>(QStringLiteral("cardChoice")))
            if (choice->isVisibleTo(page))
                shown.append(choice->text());
        shown.sort();
        return shown;
    };
    const auto pick = [&](const QString &name) {
        for (QPushButton *choice : page->findChildren<QPushButton *>(QStringLiteral("cardChoice")))
            if (choice->isVisibleTo(page) && choice->text() == name) {
                QTest::mouseClick(choice, Qt::LeftButton);
                return true;
            }
        return false;
    };

    CardFolder other;
    other.write(QStringLiteral("DCIM/100CANON/IMG_0100.JPG"), QByteArray(5000, 'q'));
    ASSERT_TRUE(app.mount(other, QStringLiteral("THEIRS")));
    ASSERT_TRUE(waitUntil([&] { return page->offeredCard().has_value(); })) << "the one card present";
    EXPECT_EQ(page->offeredCard()->url, other.root());

    ASSERT_TRUE(app.insertCard()); // the user's own, which the main window selects as it comes
    ASSERT_TRUE(waitUntil([&] { return !page->offeredCard(); })) << "two cards: neither is offered";
    EXPECT_FALSE(page->waitingPanel()->isHidden());
    EXPECT_EQ(choices(), (QStringList{QStringLiteral("A001"), QStringLiteral("THEIRS")}));
    EXPECT_FALSE(page->activateDefault()) << "Return offloads no card before one is picked";

    ASSERT_TRUE(pick(QStringLiteral("THEIRS")));
    ASSERT_TRUE(page->offeredCard().has_value());
    EXPECT_EQ(page->offeredCard()->url, other.root());
    auto *another = page->findChild<QPushButton *>(QStringLiteral("anotherCard"));
    ASSERT_TRUE(another && another->isVisibleTo(page));
    QTest::mouseClick(another, Qt::LeftButton);
    EXPECT_FALSE(page->offeredCard().has_value()) << "picked again";
    ASSERT_TRUE(pick(QStringLiteral("A001")));
    ASSERT_TRUE(page->offeredCard().has_value());
    EXPECT_EQ(page->offeredCard()->url, app.card.root());
    EXPECT_FALSE(page->cardPanel()->isHidden());

    app.mounts->unmount(other.root());
    ASSERT_TRUE(waitUntil([&] { return choices().isEmpty() && !another->isVisibleTo(page); }))
        << "the other card left";
    ASSERT_TRUE(page->offeredCard().has_value());
    EXPECT_EQ(page->offeredCard()->url, app.card.root());
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard, HangLimit::msecs));
    QTest::keyClick(wizard, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return app.window->isVisible(); }));
    EXPECT_EQ(app.model->cardController().selectedCardID(), app.card.root());
}
