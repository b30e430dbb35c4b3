// The keyboard's place on the buttons filled with the accent ("Next: …" in the wizard, "Choose Folder…" and
// "Offload N Files" in the main window), in the application the executable assembles, light and dark: when such a
// button takes the focus from the keyboard, the change shows as well as on an ordinary button. What counts is what a
// user sees change: the pixels whose colour moves by at least 3:1 when the focus comes, as a share of the button's
// outline, 1 being a whole ring a pixel wide (an ordinary button's ring measures 0.94 in dark).
#include "Contrast.h"
#include "RunningApp.h"
#include "app/onboarding/OnboardingStore.h"
#include "orvel/AppDelegate.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/OnboardingWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>


namespace {

QAbstractButton *shownButton(QWidget *window, const char *name)
{
    QAbstractButton *button = nullptr;
    (void)QTest::qWaitFor([&] {
        button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
        return button && button->isVisible() && button->isEnabled();
    });
    return button;
}

double focusMark(QAbstractButton *button, double threshold = 3.0)
{
    QWidget *window = button->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    const QRect area = QRect(button->mapTo(window, QPoint(0, 0)), button->size()).adjusted(-4, -4, 4, 4);
    if (QWidget *focus = window->focusWidget(); focus == button)
        button->clearFocus();
    const QImage before = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    // As a Tab brings it.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    button->setFocus(Qt::TabFocusReason);
    const QImage after = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    button->clearFocus();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += Contrast::ratio(before.pixel(x, y), after.pixel(x, y)) >= threshold ? 1 : 0;
    return changed / double(2 * (button->width() + button->height()));
}

} // namespace

TEST(FocusRing, ShowsOnTheAccentFilledButtonsAsOnAnOrdinaryButtonInLightAndDark)
{
    for (const AppAppearance appearance : {AppAppearance::light, AppAppearance::dark}) {
        const char *name = appearance == AppAppearance::dark ? "dark" : "light";
        SCOPED_TRACE(name);
        RunningApp::Setup setup;
        setup.onboarding = true;
        setup.settings = [appearance](AppModel &model) { model.settings().setAppearance(appearance); };
        RunningApp app(setup);
        OnboardingWindow *wizard = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (wizard = app.delegate->onboarding().current()) != nullptr; }));

        wizard->store().setStep(OnboardingStep::template_);
        QAbstractButton *next = shownButton(wizard, "primary");
        ASSERT_NE(next, nullptr);
        const double nextMark = focusMark(next);
        wizard->finish(OnboardingExit::skipped());
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.window->isVisible(); }));
        QAbstractButton *choose = shownButton(app.window, "chooseFolder");
        ASSERT_NE(choose, nullptr);
        const double chooseMark = focusMark(choose);
        EXPECT_GE(nextMark, 0.9) << "Next: …";
        EXPECT_GE(chooseMark, 0.9) << "Choose Folder…";
    }
}
