// The launch path in-process: the wizard comes after the launch when the switch is on, never for a login launch
// and never while the switch is off (as every other test leaves it).
#include "app/onboarding/OnboardingStore.h"
#include "orvel/AppDelegate.h"
#include "orvel/EntryFixture.h"
#include "ui/main/MainWindow.h"
#include "stores/SettingKeys.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

AppDelegate::Options options(EntryRig &rig, bool atLogin, bool onboarding)
{
    AppDelegate::Options result{atLogin, [] { return true; }, rig.defaults.get(), QStringLiteral("0.1.0")};
    result.onboarding = onboarding;
    return result;
}

} // namespace

TEST(OnboardingLaunch, TheWizardFollowsTheLaunchAndHidesTheMainWindow)
{
    EntryRig rig(true);
    MainWindow window;
    AppDelegate delegate(*rig.model, window, options(rig, false, true));
    delegate.launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.onboarding().current() != nullptr; }));
    EXPECT_TRUE(delegate.onboarding().current()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    // Leaving the wizard brings the main window back.
    delegate.onboarding().current()->finish(OnboardingExit::skipped());
    EXPECT_TRUE(window.isVisible());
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
