// The keys that close the application's other windows, pressed where the keyboard's focus is, as a user presses
// them: Ctrl+W closes Settings, the preview, the acknowledgements and the wizard (which keeps its place for the next
// launch); Escape closes Settings, the preview, the acknowledgements and the recent offloads, but not the wizard,
// where one stray press would end the setup.
#include "RunningApp.h"

#include "app/onboarding/OnboardingStore.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "stores/DefaultsStore.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaPreviewWindow.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/shell/AcknowledgementsWindow.h"
#include "ui/shell/SettingsHost.h"
#include "support/HangLimit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Presses `key` with `modifiers` in `window` once it is the active window, at the widget with the keyboard's focus.
bool press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QTest sends the key straight to a widget, so the window must be active first for
    // QApplication::focusWidget() to name the widget a user would be typing in.
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, HangLimit::msecs))
        return false;
    QWidget *focus = QApplication::focusWidget();
    // With no focus widget, or one in another window, the key goes to the window itself, so a
    // press meant for this window is never delivered to a different one.
    QTest::keyClick(focus && focus->window() == window ? focus : window, key, modifiers);
    return true;
}

// One row of the table below: `open` shows the window and returns it. It runs once for each key,
// so it must also bring back a window that the previous key closed.
struct Window
{
    const char *name;
    std::function<QWidget *(RunningApp &)> open;
};

} // namespace

TEST(CloseKeys, CtrlWAndEscapeCloseTheWindowsThatOnlyShowOrSetThings)
{
    RunningApp app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    // The preview is given a path, so a real file stands behind it. It is closed before any window
    // opens, which flushes the written bytes to disk.
    const QString note = app.folder.filePath(QStringLiteral("C0001M01.XML"));
    QFile file(note);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("<clip/>") > 0);
    file.close();

    const QList<Window> windows{
        {"settings",
         [](RunningApp &app) -> QWidget * {
             app.delegate->settings().show();
             return app.delegate->settings().window();
         }},
        {"preview",
         [&note](RunningApp &app) -> QWidget * {
             app.stages->preview().show({{QStringLiteral("C0001M01.XML"), note, QStringLiteral("C0001M01.XML")}}, 0,
                                        {});
             return app.stages->preview().window();
         }},
        {"acknowledgements",
         [](RunningApp &app) -> QWidget * {
             app.delegate->acknowledgements().show(QStringLiteral("Notices"));
             return app.delegate->acknowledgements().window();
         }},
    };
    for (const Window &each : windows) {
        // Both pairs spell out Qt::KeyboardModifiers because the braced list needs elements of one
        // type. Three windows with two keys each make six openings and six presses.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
            const QString what = QString::fromLatin1(each.name)
                                 + (key == Qt::Key_W ? QStringLiteral(" with Ctrl+W") : QStringLiteral(" with Escape"));
            QWidget *window = each.open(app);
            ASSERT_TRUE(window) << what.toStdString();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, HangLimit::msecs)) << what.toStdString();
            ASSERT_TRUE(press(window, key, modifiers)) << what.toStdString() << ": never became the active window";
            // The close is polled for rather than expected at once. A failure here is recorded
            // without ending the test, so the remaining windows and keys are still tried.
            EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }))
                << what.toStdString() << " stays open";
            EXPECT_TRUE(app.window->isVisible()) << what.toStdString() << " closed the main window too";
        }
    }

    // The recent offloads hang from the toolbar's button, as a menu does: Escape closes them.
    app.window->toolbar()->recentAction()->trigger();
    QWidget *recent = app.window->findChild<QWidget *>(QStringLiteral("recentOffloadsPopup"));
    ASSERT_TRUE(recent);
    ASSERT_TRUE(waitUntil([&] { return recent->isVisible(); }));
    // Sent without press(), so nothing here activates the popup or waits for it to become the
    // active window. The choice between focus widget and window is the same.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == recent ? focus : recent, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !recent->isVisible(); })) << "the recent offloads stay open";
    // The action must be unchecked again once the popup has gone, even though Escape closed it and
    // not a second trigger of the action.
    EXPECT_FALSE(app.window->toolbar()->recentAction()->isChecked());
}

TEST(CloseKeys, TheWizardClosesWithCtrlWAndKeepsItsPlaceButNotWithEscape)
{
    RunningApp::Setup setup;
    setup.onboarding = true;
    RunningApp app(setup);
    ASSERT_TRUE(waitUntil([&] { return app.delegate->onboarding().current() != nullptr; }));
    // A QPointer turns null if the window is deleted, so the checks below can tell a deleted
    // wizard from a hidden one without touching freed memory.
    QPointer<OnboardingWindow> wizard = app.delegate->onboarding().current();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard, HangLimit::msecs));
    // This is the place to be kept: the last check expects to read this same step back.
    wizard->store().setStep(OnboardingStep::destination);

    // Escape comes first because the wizard has to survive it to receive Ctrl+W afterwards.
    ASSERT_TRUE(press(wizard, Qt::Key_Escape));
    // That something does not happen cannot be waited for, so pending events are run once to let a
    // queued close take effect before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard && wizard->isVisible()) << "Escape ended the setup";

    ASSERT_TRUE(press(wizard, Qt::Key_W, Qt::ControlModifier));
    // Either outcome counts as closed: the wizard deleted, or still there but hidden.
    EXPECT_TRUE(waitUntil([&] { return !wizard || !wizard->isVisible(); })) << "the wizard stays";
    EXPECT_TRUE(waitUntil([&] { return app.window->isVisible(); })) << "no main window after it";
    // A new store over the same defaults reads what was saved, not what the wizard's own store
    // object holds, much as the next launch would.
    EXPECT_FALSE(OnboardingStore(app.defaults).isFinished()) << "closed early, the wizard resumes next time";
    EXPECT_EQ(OnboardingStore(app.defaults).step(), OnboardingStep::destination);
}
