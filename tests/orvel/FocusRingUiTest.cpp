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
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTest>


namespace {

QAbstractButton *shownButton(QWidget *window, const char *name)
{
    QAbstractButton *button = nullptr;
    (void)waitUntil([&] {
        button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
        return button && button->isVisible() && button->isEnabled();
    });
    return button;
}

double focusMark(QWidget *button, double threshold = 3.0)
{
    QWidget *window = button->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, HangLimit::msecs));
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
        ASSERT_TRUE(waitUntil([&] { return (wizard = app.delegate->onboarding().current()) != nullptr; }));

        wizard->store().setStep(OnboardingStep::template_);
        QAbstractButton *next = shownButton(wizard, "primary");
        ASSERT_NE(next, nullptr);
        const double nextMark = focusMark(next);
        wizard->finish(OnboardingExit::skipped());
        ASSERT_TRUE(waitUntil([&] { return app.window->isVisible(); }));
        QAbstractButton *choose = shownButton(app.window, "chooseFolder");
        ASSERT_NE(choose, nullptr);
        const double chooseMark = focusMark(choose);
        EXPECT_GE(nextMark, 0.9) << "Next: …";
        EXPECT_GE(chooseMark, 0.9) << "Choose Folder…";
    }
}

// The wizard's Destination step, reached with Tab: each control the keyboard comes to (a drive, Choose…, the
// checkboxes) shows that it has it, and so does the rest of the wizard on the way (nothing takes the keyboard
// unseen). What counts is as above; a checkbox's ring goes round its box only, so it is measured against the box.
TEST(FocusRing, EveryControlTabReachesOnTheWizardsDestinationStepShowsIt)
{
    RunningApp::Setup setup;
    setup.onboarding = true;
    RunningApp app(setup);
    OnboardingWindow *wizard = app.waitForWizard();
    ASSERT_NE(wizard, nullptr);
    wizard->store().setStep(OnboardingStep::destination);
    QAbstractButton *choose = shownButton(wizard, "chooseFolder");
    ASSERT_NE(choose, nullptr);
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard, HangLimit::msecs));

    QList<QWidget *> reached;
    for (int press = 0; press < 40; ++press) {
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : wizard;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (!focus || reached.contains(focus))
            break;
        reached << focus;
    }
    ASSERT_TRUE(reached.contains(choose)) << "Tab never reached Choose…";
    for (QWidget *control : reached) {
        const QString name = control->objectName().isEmpty() ? control->accessibleName() : control->objectName();
        SCOPED_TRACE(QStringLiteral("%1 “%2”").arg(QString::fromLatin1(control->metaObject()->className()), name)
                         .toStdString());
        auto *box = qobject_cast<QCheckBox *>(control);
        // A checkbox's ring is drawn round its box, some 20 pixels a side.
        const double mark = focusMark(control) * (box ? 2.0 * (control->width() + control->height()) / 80.0 : 1.0);
        EXPECT_GE(mark, 0.5) << "no visible mark where the keyboard is";
    }
}
