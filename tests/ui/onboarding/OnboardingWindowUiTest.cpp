/*
 * Drives the first-run wizard as a user would, with key presses, clicks and window closes, and
 * checks what it leaves behind. Each window test builds a rig that joins a model, its settings, a
 * launcher and a log of the calls the wizard makes to the outside. State is checked from three
 * sides: the store inside the open window, that log, and a second store built over the same
 * settings to see what would survive a restart. A window has to be opened through the rig before
 * its store or pages can be used, and the step pages sit in a shell that the splash and the done
 * page do not have. The last test needs no window and puts single pages over one shared store.
 */
#include "app/ModelFixture.h"
#include "app/onboarding/OnboardingStore.h"
#include "orvel/ViewParts.h"
#include "ui/onboarding/OnboardingDestinationStep.h"
#include "ui/onboarding/OnboardingDone.h"
#include "ui/onboarding/OnboardingFoldersStep.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/onboarding/OnboardingNamingStep.h"
#include "ui/onboarding/OnboardingReviewStep.h"
#include "ui/onboarding/OnboardingShell.h"
#include "ui/onboarding/OnboardingSidebar.h"
#include "ui/onboarding/OnboardingSplash.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/ProgressTrack.h"
#include "ui/onboarding/SkipSetupButton.h"
#include "ui/theme/ThemeTestSupport.h"
#include "stores/SettingKeys.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The routes the wizard takes out, recorded in order.
struct Recorder
{
    // Holds one entry for each call, with the card's name appended for a selection, so a test can
    // compare both which routes ran and in what order.
    QStringList calls;
    // Starts true so that the first hide is logged. Later hides add nothing, because showing the
    // main window does not set this back.
    bool mainVisible = true;
    // The lambdas capture this object by pointer, so it must stay in place and outlive any window
    // that holds the routes.
    OnboardingWindow::Routes routes()
    {
        return {[this](bool) { calls << QStringLiteral("showMain"); },
                [this] { calls << QStringLiteral("showSettings"); },
                [this](const CardVolume &card) { calls << QStringLiteral("select ") + card.name; },
                [this] {
                    if (mainVisible)
                        calls << QStringLiteral("hideMain");
                    mainVisible = false;
                }};
    }
};

// Members are destroyed in reverse order, so the launcher goes before the recorder and the model
// that its callbacks and view parts refer to. Keep the launcher below both.
struct WizardRig
{
    ModelRig model;
    Recorder recorder;
    OnboardingLauncher launcher;
    // The folder chooser's answer. It is read when the chooser runs, not when the window opens,
    // and even an empty string is handed back as a value rather than as a cancelled choice.
    QString chosen;

    // Returns null when the launcher decides not to show the wizard, which some tests expect, so
    // callers check the result where that matters. The default area is large enough for the full
    // 1280 by 800 window at scale 1.
    OnboardingWindow *open(QSizeF area = QSizeF(1440, 875))
    {
        OnboardingLauncher::Options options;
        options.enabled = true;
        options.routes = recorder.routes();
        options.chooser = [this](const std::optional<QString> &, const QString &) -> std::optional<QString> {
            return chosen;
        };
        options.home = QStringLiteral("/home/ana");
        options.version = QStringLiteral("1.0");
        options.visibleArea = area;
        return launcher.showIfNeeded(ViewParts::onboarding(*model.model), *model.defaults, std::move(options));
    }
    // Reads the settings afresh, so a check on it proves that the state was saved and not merely
    // held by the window's own store.
    OnboardingStore reopenedStore() { return OnboardingStore(model.defaults.get()); }
};

// Gives null on the splash and on the done page, which are not shells. Move to one of the five
// steps before relying on the result.
OnboardingShell *shellOf(OnboardingWindow *window)
{
    return qobject_cast<OnboardingShell *>(window->view()->page());
}

void pressReturn(OnboardingWindow *window)
{
    // The shortcut belongs to the active window, as it does for a user.
    window->activateWindow();
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on without
    // the key having been pressed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, HangLimit::msecs));
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Writes nothing unless the environment variable names a folder, which is created on demand.
// Ordinary runs therefore leave no images behind.
void save(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// The scale follows the window's width against 1280: 1000 / 1280 is 0.78125, and 800 times that is
// the 625 height. The smallest case stops at 0.75, so the width stays 960 although the area is
// only 800 wide. The height is then 551 rather than the 600 that the scale alone would give, so
// window and canvas no longer share one shape.
TEST(OnboardingWindowUi, WindowSizeAndCanvasScale)
{
    struct Case
    {
        QSizeF area;
        QSize window;
        qreal scale;
    };
    for (const Case &c : {Case{{1440, 875}, {1280, 800}, 1.0}, Case{{1024, 743}, {1000, 625}, 0.78125},
                          Case{{800, 575}, {960, 551}, 0.75}}) {
        WizardRig rig;
        OnboardingWindow *window = rig.open(c.area);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), c.window);
        EXPECT_EQ(window->objectName(), QStringLiteral("onboarding"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Orvel"));
        EXPECT_DOUBLE_EQ(window->view()->page()->metrics().scale(), c.scale);
        window->close();
    }
}

TEST(OnboardingWindowUi, LaunchesOnlyWhenDueAndOnce)
{
    WizardRig rig;
    OnboardingWindow *window = rig.open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rig.open(), nullptr); // already open
    // The hide may come after open() has returned, so it is waited for instead of being read at
    // once.
    EXPECT_TRUE(waitUntil([&] { return rig.recorder.calls.contains(QStringLiteral("hideMain")); }));

    WizardRig withSetup;
    // A destination that already exists counts as a finished setup: no window opens, and the
    // settings record that, so the question does not come up again.
    withSetup.model.model->destinations().add(withSetup.model.folder.path());
    EXPECT_EQ(withSetup.open(), nullptr);
    EXPECT_TRUE(withSetup.reopenedStore().isFinished());

    WizardRig off;
    OnboardingLauncher::Options options; // not enabled: tests and login launches
    EXPECT_EQ(off.launcher.showIfNeeded(ViewParts::onboarding(*off.model.model), *off.model.defaults, options),
              nullptr);
    // The key must be absent, not just false. A launch with the wizard disabled leaves no mark, so
    // a later enabled launch still decides for itself.
    EXPECT_FALSE(off.model.defaults->contains(QLatin1String(SettingKeys::onboardingFinished)));
}

TEST(OnboardingWindowUi, RouteThroughEveryPageWithReturnAndSave)
{
    WizardRig rig;
    // Set ahead of time because the destination page asks the chooser for it further down.
    rig.chosen = rig.model.path(QStringLiteral("Footage"));
    OnboardingWindow *window = rig.open();
    ASSERT_NE(window, nullptr);
    // Turns null when the window is deleted, which lets the end of the test see the deletion
    // without touching a dangling pointer.
    QPointer<OnboardingWindow> guard(window);
    ASSERT_TRUE(qobject_cast<OnboardingSplash *>(window->view()->page()));
    save(window->grab().toImage(), QStringLiteral("onboarding-1-splash"));

    pressReturn(window);
    EXPECT_EQ(window->store().step(), OnboardingStep::template_);
    // Fetched after the splash has gone. The same shell serves all five steps and swaps the page
    // inside it, so this pointer is used up to the review step.
    OnboardingShell *shell = shellOf(window);
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->backButton()->isEnabled());
    EXPECT_EQ(shell->primaryButton()->text(), QStringLiteral("Next: Destination  →"));
    // The current step counts towards the progress, so the first of five steps gives 1 / 5 = 0.2
    // and not zero.
    EXPECT_DOUBLE_EQ(shell->progress()->fraction(), 0.2);
    EXPECT_TRUE(shell->headerText().startsWith(QStringLiteral("Step 1 of 5\nA preset is your offload, on rails.")));
    save(window->grab().toImage(), QStringLiteral("onboarding-2-template"));

    pressReturn(window);
    EXPECT_EQ(window->store().step(), OnboardingStep::destination);
    // The button and the Return key obey the same condition: with no destination the button is
    // disabled and the key press below leaves the step unchanged.
    EXPECT_FALSE(shell->primaryButton()->isEnabled());
    pressReturn(window); // blocked: no destination
    EXPECT_EQ(window->store().step(), OnboardingStep::destination);
    auto *destination = qobject_cast<OnboardingDestinationStep *>(shell->page());
    ASSERT_NE(destination, nullptr);
    // Runs the rig's chooser, whose answer goes into the draft and unblocks the step.
    destination->choose();
    EXPECT_TRUE(shell->primaryButton()->isEnabled());
    save(window->grab().toImage(), QStringLiteral("onboarding-3-destination"));

    pressReturn(window);
    EXPECT_EQ(window->store().step(), OnboardingStep::folders);
    save(window->grab().toImage(), QStringLiteral("onboarding-4-folders"));
    pressReturn(window);
    EXPECT_EQ(window->store().step(), OnboardingStep::naming);
    save(window->grab().toImage(), QStringLiteral("onboarding-5-naming"));
    pressReturn(window);
    EXPECT_EQ(window->store().step(), OnboardingStep::review);
    EXPECT_EQ(shell->primaryButton()->text(), QStringLiteral("✓  Save preset"));
    EXPECT_EQ(shell->skipButton()->text(), QStringLiteral("Skip setup — discard this preset"));
    save(window->grab().toImage(), QStringLiteral("onboarding-6-review"));

    pressReturn(window);
    EXPECT_EQ(window->store().step(), OnboardingStep::done);
    // Fatal on purpose, since first() on an empty list is not allowed. The name checked next is
    // the default one, as nothing on the way edited it.
    ASSERT_EQ(rig.model.model->presets().presets().size(), 1);
    EXPECT_EQ(rig.model.model->presets().presets().first().name, QStringLiteral("Film Shoot"));
    ASSERT_TRUE(qobject_cast<OnboardingDone *>(window->view()->page()));
    // Return on the done page with no card does nothing, and a held key saved only once.
    pressReturn(window);
    EXPECT_EQ(rig.model.model->presets().presets().size(), 1);
    save(window->grab().toImage(), QStringLiteral("onboarding-7-done"));

    // A mounted card gives Return on the done page something to do. The same key press did nothing
    // a moment ago.
    rig.model.mounts->mount(QStringLiteral("/media/u/A001"), QStringLiteral("A001"));
    QCoreApplication::processEvents();
    save(window->grab().toImage(), QStringLiteral("onboarding-8-done-card"));
    pressReturn(window);
    // Compares what follows the last hide. With "hideMain" at index 0 the slice starts at 1; if it
    // were missing, lastIndexOf would give -1 and the whole list would be compared. The card must
    // be selected before the main window is shown.
    EXPECT_EQ(rig.recorder.calls.mid(rig.recorder.calls.lastIndexOf(QStringLiteral("hideMain")) + 1),
              (QStringList{QStringLiteral("select A001"), QStringLiteral("showMain")}));
    // Read before the wait below, because the window may be deleted while events run and the raw
    // pointer is then invalid.
    EXPECT_TRUE(window->isFinished());
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(rig.reopenedStore().isFinished());
}

TEST(OnboardingWindowUi, ClosingMidwayResumesThereAndClosingOnDoneFinishes)
{
    WizardRig rig;
    OnboardingWindow *window = rig.open();
    window->store().setStep(OnboardingStep::template_);
    window->store().goForward();
    // A copy: the change to the path reaches the store through setDraft and not before.
    OnboardingDraft draft = window->store().draft();
    draft.destinationPath = QStringLiteral("/media/u/Disk");
    window->store().setDraft(draft);
    // Two steps on from destination, through folders to naming, which is the place the reopened
    // wizard must return to.
    window->store().goForward();
    window->store().goForward();
    ASSERT_EQ(window->store().step(), OnboardingStep::naming);
    QPointer<OnboardingWindow> guard(window);
    window->close();
    EXPECT_EQ(rig.recorder.calls.last(), QStringLiteral("showMain"));
    // The launcher opens no second window while one is up, so the first must be gone before the
    // rig opens another.
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_FALSE(rig.reopenedStore().isFinished());

    // The same rig means the same settings, so both the step and the draft have to come back from
    // what the first window saved.
    OnboardingWindow *again = rig.open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->store().step(), OnboardingStep::naming);
    EXPECT_EQ(again->store().draft().destinationPath, QStringLiteral("/media/u/Disk"));
    ASSERT_TRUE(shellOf(again));
    EXPECT_TRUE(qobject_cast<OnboardingNamingStep *>(shellOf(again)->page()));
    // Closing has a different meaning here: on the done page it finishes the setup, while on any
    // earlier step tried above it only pauses it.
    again->store().setStep(OnboardingStep::done);
    again->close();
    EXPECT_TRUE(rig.reopenedStore().isFinished());
}

TEST(OnboardingWindowUi, SkipAndOpenSettingsRouteOnce)
{
    WizardRig rig;
    OnboardingWindow *window = rig.open();
    // Opening may already have logged a hide, so the log is emptied to leave just the calls made
    // by the exit.
    rig.recorder.calls.clear();
    window->findChild<QAbstractButton *>(QStringLiteral("skipSetup"))->click();
    EXPECT_EQ(rig.recorder.calls, QStringList{QStringLiteral("showMain")});
    EXPECT_TRUE(rig.reopenedStore().isFinished());
    window->finish(OnboardingExit::openSettings()); // a second exit does nothing
    EXPECT_EQ(rig.recorder.calls, QStringList{QStringLiteral("showMain")});

    WizardRig settings;
    OnboardingWindow *w = settings.open();
    w->store().setStep(OnboardingStep::done);
    settings.recorder.calls.clear();
    // Settings come on top of the main window, so the exit takes both routes and in this order.
    w->finish(OnboardingExit::openSettings());
    EXPECT_EQ(settings.recorder.calls, (QStringList{QStringLiteral("showMain"), QStringLiteral("showSettings")}));
}

// "Skip setup" is one line in two voices: the words in the secondary colour at medium weight, then what skipping
// means here at regular weight and fainter, in the dark and the light page alike; on the review step it says the
// preset is discarded. The keyboard reaches it and hears the whole line.
TEST(OnboardingWindowUi, SkipSetupReadsInTwoRunsOfTheirOwnFaceAndColour)
{
    struct Scheme
    {
        const char *name;
        bool dark;
        // Expected colour of the second run. It is translucent, so it has to be blended with the
        // page before it can be compared with drawn pixels.
        QColor second;
    };
    const Scheme schemes[] = {{"dark", true, QColor::fromRgbF(1, 1, 1, 0.42f)},
                              {"light", false, QColor::fromRgbF(0, 0, 0, 0.45f)}};
    // The palette belongs to the whole application. It is kept here and put back after the loop so
    // that later tests do not inherit a scheme.
    const QPalette desktop = QApplication::palette();
    for (const Scheme &scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        // Set before the window is opened, so that the shell picks its scheme from it. The light
        // palette is derived by Qt from a single light grey.
        QApplication::setPalette(scheme.dark ? OnboardingView::darkPalette() : QPalette(QColor(236, 236, 236)));
        WizardRig rig;
        OnboardingWindow *window = rig.open();
        window->store().setStep(OnboardingStep::template_);
        OnboardingShell *shell = shellOf(window);
        ASSERT_NE(shell, nullptr);
        ASSERT_EQ(shell->isDark(), scheme.dark);
        SkipSetupButton *skip = shell->skipButton();
        const OnboardingMetrics &m = shell->metrics();

        // Two steps share one meaning and review has its own. Review comes last, so its wording is
        // the one on screen when the pixels are examined.
        for (const auto &[step, suffix] : {std::pair{OnboardingStep::template_, " — keep Orvel’s defaults"},
                                           std::pair{OnboardingStep::naming, " — keep Orvel’s defaults"},
                                           std::pair{OnboardingStep::review, " — discard this preset"}}) {
            SCOPED_TRACE(suffix);
            window->store().setStep(step);
            QCoreApplication::processEvents(); // the footer's layout
            const QList<SkipSetupButton::Run> runs = skip->runs();
            // Fatal because the checks below index both runs.
            ASSERT_EQ(runs.size(), 2);
            EXPECT_EQ(runs[0].text, QStringLiteral("Skip setup"));
            EXPECT_EQ(runs[0].font.weight(), QFont::Medium);
            // A QFont reports -1 for the size unit it was not set with. Comparing pixel and point
            // size together holds whichever unit the metrics use.
            EXPECT_EQ(runs[0].font.pixelSize(), m.font(13).pixelSize());
            EXPECT_EQ(runs[0].font.pointSizeF(), m.font(13).pointSizeF());
            EXPECT_EQ(runs[0].color, OnboardingPalette{scheme.dark}.secondaryText());
            EXPECT_EQ(runs[1].text, QString::fromUtf8(suffix));
            EXPECT_EQ(runs[1].font.weight(), QFont::Normal);
            EXPECT_EQ(runs[1].font.pixelSize(), runs[0].font.pixelSize());
            EXPECT_EQ(runs[1].font.pointSizeF(), runs[0].font.pointSizeF());
            EXPECT_EQ(runs[1].color, scheme.second);
            EXPECT_EQ(skip->text(), QStringLiteral("Skip setup") + QString::fromUtf8(suffix));
            EXPECT_EQ(skip->accessibleName(), skip->text());
            EXPECT_GE(skip->width(), skip->sizeHint().width()) << "the whole line has room";
        }

        // What is drawn: the first run's ink is stronger than the second's, and neither is stronger than its colour.
        const QImage image = shell->grab(QRect(skip->mapTo(shell, QPoint()), skip->size()))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // Width of the first run's words, used as the column where the scan of the first run ends
        // and, after a gap, that of the second begins.
        const int split = int(QFontMetricsF(skip->runs()[0].font).horizontalAdvance(QStringLiteral("Skip setup")));
        // Glyph edges are blended with the page, so an average would say little. This finds the
        // pixel furthest towards ink, the brightest on a dark page and the darkest on a light one.
        // The start value is the opposite extreme, so any pixel can replace it.
        const auto strongest = [&](int from, int to) {
            int best = scheme.dark ? 0 : 255;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const int grey = qGray(image.pixel(x, y));
                    best = scheme.dark ? std::max(best, grey) : std::min(best, grey);
                }
            return best;
        };
        // The corner is taken as plain background, which works as long as no text is drawn there.
        const QColor page = image.pixelColor(0, 0);
        const int first = strongest(0, split);
        // The extra gap keeps the last edge of the first run out of the second run's scan.
        const int second = strongest(split + m.ipx(10), image.width());
        // The grey the second colour gives at full coverage. For example, white at 0.42 over pure
        // black would come to about 107 of 255.
        const int secondInk = qGray(composite(page, scheme.second).rgb());
        // Distances from the page are compared instead of raw greys, so one inequality serves both
        // schemes. The margin of 20 levels demands a visible difference.
        EXPECT_GT(std::abs(first - qGray(page.rgb())), std::abs(second - qGray(page.rgb())) + 20)
            << "first " << first << ", second " << second;
        // Blended edges can only weaken the ink, so full coverage is an upper limit, here with 3
        // levels of slack.
        EXPECT_LE(std::abs(second - qGray(page.rgb())), std::abs(secondInk - qGray(page.rgb())) + 3);

        EXPECT_TRUE(skip->focusPolicy() & Qt::TabFocus);
        // Space activates the focused button and ends the wizard, so this comes after every other
        // check on the page.
        rig.recorder.calls.clear();
        skip->setFocus();
        QTest::keyClick(skip, Qt::Key_Space);
        EXPECT_EQ(rig.recorder.calls, QStringList{QStringLiteral("showMain")});
        EXPECT_TRUE(rig.reopenedStore().isFinished());
    }
    QApplication::setPalette(desktop);
}

TEST(OnboardingWindowUi, SidebarJumpTable)
{
    WizardRig rig;
    OnboardingWindow *window = rig.open();
    OnboardingStore &store = window->store();
    OnboardingDraft draft = store.draft();
    draft.destinationPath = QStringLiteral("/d");
    store.setDraft(draft);
    store.setStep(OnboardingStep::naming);
    OnboardingShell *shell = shellOf(window);
    ASSERT_NE(shell, nullptr);
    // The buttons stay the same when the step changes, so this list is read again after the jump.
    const QList<QAbstractButton *> rows = shell->sidebar()->rows();
    QStringList values;
    for (QAbstractButton *row : rows)
        values << row->accessibleDescription();
    EXPECT_EQ(values, (QStringList{QStringLiteral("Done"), QStringLiteral("Done"), QStringLiteral("Done"),
                                   QStringLiteral("Current step"), QString()}));
    EXPECT_TRUE(rows.at(4)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(rows.at(1)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(shell->sidebar()->noteText().startsWith(QStringLiteral("Want the camera’s names? ")));
    // Mouse clicks pass through an upcoming row, but click() is called directly and skips that
    // barrier. It therefore tests the store's own refusal.
    rows.at(4)->click(); // upcoming: the store refuses the jump
    EXPECT_EQ(store.step(), OnboardingStep::naming);
    rows.at(1)->click();
    EXPECT_EQ(store.step(), OnboardingStep::destination);
    // Going back changes the step and leaves every answer in place.
    EXPECT_EQ(store.draft(), draft);
    // Naming was the current step and now lies ahead again, so its description is empty.
    // Destination is step two of five, hence 40 percent below.
    EXPECT_EQ(rows.at(3)->accessibleDescription(), QString());
    EXPECT_EQ(shell->progress()->accessibleDescription(), QStringLiteral("40 percent"));
}

TEST(OnboardingWindowUi, FoldersNamingAndReviewPagesWriteTheDraft)
{
    ModelRig model;
    // With no settings behind it, the store simply carries the draft between the three pages. Each
    // part below starts from what the part before left in it.
    OnboardingStore store(nullptr);
    const OnboardingMetrics metrics(1.0);
    OnboardingFoldersStep folders(store, metrics, false);
    folders.resize(936, 520);
    folders.show();
    folders.clickLevel(0);
    ASSERT_EQ(folders.selectedLevel(), 0);
    // The token goes in after the selected level and becomes the selection itself. From
    // {project}/{date}/{camera} with level 0 selected, the new {date} lands at level 1.
    folders.tokenButtons().at(0)->click(); // {date} after level 0
    EXPECT_EQ(store.draft().folderTemplate, QStringLiteral("{project}/{date}/{date}/{camera}"));
    EXPECT_EQ(folders.selectedLevel(), 1);
    EXPECT_TRUE(folders.removeButton()->isEnabled());
    // Removes the selected level, which is the one just added, so the template is back to its
    // three levels and the button is disabled.
    folders.removeButton()->click();
    EXPECT_EQ(store.draft().folderTemplate, QStringLiteral("{project}/{date}/{camera}"));
    EXPECT_FALSE(folders.removeButton()->isEnabled());
    // This starter also replaces the preset name, and an empty template shows no level rows at
    // all.
    folders.starterButtons().at(4)->click(); // Blank
    EXPECT_EQ(store.draft().folderTemplate, QString());
    EXPECT_EQ(store.draft().presetName, QStringLiteral("My Preset"));
    EXPECT_TRUE(folders.levelRows().isEmpty());
    OnboardingDraft broken = store.draft();
    // Splits into {date}, an empty level and an unknown token. It is set through the store, which
    // shows that the page follows changes it did not make.
    broken.folderTemplate = QStringLiteral("{date}//{nope}");
    store.setDraft(broken);
    EXPECT_FALSE(folders.warningText().isEmpty());

    store.setDraft(OnboardingDraft());
    OnboardingNamingStep naming(store, metrics, true);
    naming.resize(936, 520);
    naming.show();
    EXPECT_EQ(naming.previewRows().size(), 4);
    EXPECT_EQ(naming.previewRows().first().first, QStringLiteral("A001C003_230914_R2EK.MXF"));
    naming.patternField()->clear();
    // Typed key by key, because QLineEdit reports user edits separately from text set by code.
    QTest::keyClicks(naming.patternField(), QStringLiteral("{date}"));
    EXPECT_EQ(store.draft().fileTemplate, QStringLiteral("{date}"));
    // The button supplies the underscore as well, and both the draft and the visible field must
    // show the result.
    naming.quickAddButtons().at(6)->click(); // {seq}
    EXPECT_EQ(store.draft().fileTemplate, QStringLiteral("{date}_{seq}"));
    EXPECT_EQ(naming.patternField()->text(), QStringLiteral("{date}_{seq}"));
    naming.quickAddButtons().at(6)->click();
    EXPECT_EQ(naming.issuesText(), QStringLiteral("Use {seq} only once."));
    // With renaming off the pattern is not in use, so the complaint about the repeated token goes
    // away.
    naming.renameSwitch()->click();
    EXPECT_FALSE(store.draft().renameFiles);
    EXPECT_EQ(naming.issuesText(), QString());
    // Switching the option off disables the number of seconds but keeps it, so it is still there
    // if the option is turned on again.
    naming.skipCheckbox()->click();
    EXPECT_FALSE(naming.secondsStepper()->isEnabled());
    EXPECT_EQ(naming.secondsStepper()->value(), 5);

    OnboardingReviewStep review(store, QStringLiteral("/home/ana"), metrics, false);
    review.resize(936, 520);
    review.show();
    EXPECT_EQ(review.summaryValues().first(), QStringLiteral("Not chosen"));
    // Depends on the naming part above having switched renaming off: the summary shows the
    // original name and not the typed pattern.
    EXPECT_EQ(review.summaryValues().at(2), QStringLiteral("{original}"));
    review.nameField()->clear();
    // Markup characters must reach the draft exactly as typed. Typing also marks the name as
    // edited.
    QTest::keyClicks(review.nameField(), QStringLiteral("<b>Mine</b>"));
    EXPECT_EQ(store.draft().presetName, QStringLiteral("<b>Mine</b>"));
    EXPECT_TRUE(store.draft().nameEdited);
    review.useNowCheckbox()->click();
    EXPECT_FALSE(store.draft().useNow);
    // The fourth edit button leads to the fourth step, as the sidebar's rows do.
    review.editButtons().at(3)->click();
    EXPECT_EQ(store.step(), OnboardingStep::naming);
}
