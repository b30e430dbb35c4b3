// The folder chooser where users open it, in the application the executable assembles: the destination stage's
// Choose Folder… and the first-run wizard's Choose…. It opens at the destination in use, or without one at the home
// folder, never in whatever folder the process happened to be started from.
#include "RunningApp.h"
#include "app/onboarding/OnboardingStore.h"
#include "orvel/AppDelegate.h"
#include "orvel/OrvelApp.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Runs `press` (a click on a button, or a key on it) and answers the folder chooser it opens with Cancel; the folder
// the chooser showed first, none when no chooser opened.
std::optional<QString> folderShownAfter(const std::function<void()> &press)
{
    std::optional<QString> shown;
    QTimer look;
    // The chooser runs its own event loop: the timer's ticks come in it.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            shown = QDir(dialog->directory()).absolutePath();
            dialog->reject();
        }
    });
    look.start(10);
    QTimer::singleShot(0, press);
    (void)waitUntil([&] { return shown.has_value(); });
    return shown;
}

std::optional<QString> folderShownBy(QAbstractButton *button)
{
    return folderShownAfter([button] { button->click(); });
}

// The process's working folder, somewhere that is neither the home folder nor a destination.
struct WorkingFolder
{
    QTemporaryDir elsewhere;
    QString before = QDir::currentPath();
    WorkingFolder() { QDir::setCurrent(elsewhere.path()); }
    ~WorkingFolder() { QDir::setCurrent(before); }
};

} // namespace

TEST(FolderChooser, OpensAtTheDestinationOrElseAtHome)
{
    WorkingFolder working;
    QTemporaryDir destination;
    struct Case
    {
        const char *what;
        bool withDestination;
        bool wizard;
        const char *button;
    };
    const Case cases[] = {
        {"the destination stage's Choose Folder…, no destination yet", false, false, "chooseFolder"},
        {"the destination stage's Change…", true, false, "changeDestination"},
        {"the wizard's Choose…, no folder chosen yet", false, true, "chooseFolder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunningApp::Setup setup;
        setup.onboarding = c.wizard;
        if (c.withDestination)
            setup.settings = [&](AppModel &model) { model.settings().setDestinationPath(destination.path()); };
        RunningApp app(setup);
        QWidget *window = app.window;
        if (c.wizard) {
            OnboardingWindow *wizard = app.waitForWizard();
            ASSERT_NE(wizard, nullptr);
            wizard->store().setStep(OnboardingStep::destination);
            window = wizard;
        }
        QAbstractButton *choose = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            choose = window->findChild<QAbstractButton *>(QString::fromLatin1(c.button));
            return choose && choose->isVisible();
        }));
        EXPECT_EQ(folderShownBy(choose).value_or(QStringLiteral("(none)")).toStdString(),
                  (c.withDestination ? destination.path() : QDir::homePath()).toStdString());
    }
}

// The wizard's Choose…, reached with Tab, opens the chooser on Space and on Return alike (Return on it is not the
// wizard's Next), each time.
TEST(FolderChooser, TheWizardsChooseOpensOnSpaceAndOnReturn)
{
    RunningApp::Setup setup;
    setup.onboarding = true;
    RunningApp app(setup);
    OnboardingWindow *wizard = app.waitForWizard();
    ASSERT_NE(wizard, nullptr);
    wizard->store().setStep(OnboardingStep::destination);
    QAbstractButton *choose = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        choose = wizard->findChild<QAbstractButton *>(QStringLiteral("chooseFolder"));
        return choose && choose->isVisible();
    }));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        wizard->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(wizard, HangLimit::msecs));
        choose->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(choose->hasFocus());
        EXPECT_TRUE(folderShownAfter([&] { QTest::keyClick(QApplication::focusWidget(), key); }).has_value())
            << "no chooser opened";
        EXPECT_EQ(wizard->store().step(), OnboardingStep::destination);
    }
}
