#include "SettingsTestRig.h"
#include "ui/settings/AppearanceSettingsView.h"
#include "ui/settings/Chip.h"
#include "ui/settings/EditableList.h"
#include "ui/settings/FilesSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/ShortClipSlider.h"
#include "ui/theme/Crossfade.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/ThemeSwatch.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// The settings window on one pane, shown, on the rig's frozen theme.
std::unique_ptr<SettingsWindow> openOn(SettingsRig &rig, SettingsTab tab)
{
    SettingsWindow::Parts parts;
    parts.theme = rig.theme.get();
    auto window = std::make_unique<SettingsWindow>(rig.sources(), *rig.router, parts);
    rig.router->select(tab);
    window->open();
    QCoreApplication::processEvents();
    return window;
}

} // namespace

// A chip that joins a list grows from 0.8 of its size about its centre as it fades in, on a spring of 0.2 seconds;
// one whose entry is removed shrinks and fades where it stood while the list closes up at once. With reduced motion
// both happen at once. The chips the pane opens with are simply there.
TEST(SettingsMotion, ChipsGrowInAndShrinkOutOfTheFilesPane)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        SettingsRig rig;
        rig.setReducedMotion(reduced);
        auto window = openOn(rig, SettingsTab::files);
        auto *files = qobject_cast<FilesSettingsView *>(window->pane(SettingsTab::files));
        ASSERT_NE(files, nullptr);
        EditableList *list = files->sidecars();
        ASSERT_FALSE(list->chips().isEmpty());
        for (const Chip *chip : list->chips()) {
            EXPECT_EQ(chip->drawnOpacity(), 1.0);
            EXPECT_EQ(chip->drawnScale(), 1.0);
        }
        const int before = int(list->chips().size());

        list->field()->setText(QStringLiteral("abc"));
        QTest::keyClick(list->field(), Qt::Key_Return);
        ASSERT_EQ(list->chips().size(), before + 1);
        Chip *added = list->chips().last();
        ASSERT_EQ(added->text(), QStringLiteral(".abc"));
        EXPECT_EQ(list->chips().first()->drawnOpacity(), 1.0) << "the others stay as they are";
        if (reduced) {
            EXPECT_EQ(added->drawnOpacity(), 1.0);
            EXPECT_EQ(added->drawnScale(), 1.0);
        } else {
            EXPECT_EQ(added->drawnOpacity(), 0.0);
            EXPECT_EQ(added->drawnScale(), Chip::smallest);
            rig.step(0.04);
            EXPECT_GT(added->drawnOpacity(), 0.1);
            EXPECT_LT(added->drawnOpacity(), 0.95);
            EXPECT_GT(added->drawnScale(), Chip::smallest);
            EXPECT_LT(added->drawnScale(), 0.99);
            rig.run(Chip::transition().totalTime());
        }
        EXPECT_EQ(added->drawnOpacity(), 1.0);
        EXPECT_EQ(added->drawnScale(), 1.0);
        EXPECT_EQ(added->graphicsEffect(), nullptr) << "at rest it is drawn as it is";

        const QRect place(added->mapTo(list, QPoint()), added->size());
        added->removeButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(list->chips().size(), before) << "the list no longer counts it";
        EXPECT_FALSE(rig.settings().fileRules().sidecarExtensions.contains(QStringLiteral("abc")));
        if (reduced) {
            EXPECT_TRUE(list->leavingChips().isEmpty());
            continue;
        }
        ASSERT_EQ(list->leavingChips().size(), 1);
        Chip *leaving = list->leavingChips().first();
        EXPECT_EQ(leaving->text(), QStringLiteral(".abc"));
        EXPECT_EQ(QRect(leaving->mapTo(list, QPoint()), leaving->size()), place) << "it goes where it stood";
        EXPECT_TRUE(leaving->isVisible());
        EXPECT_FALSE(leaving->removeButton()->isEnabled());
        EXPECT_EQ(leaving->drawnOpacity(), 1.0);
        rig.step(0.04);
        EXPECT_GT(leaving->drawnOpacity(), 0.05);
        EXPECT_LT(leaving->drawnOpacity(), 0.9);
        EXPECT_GT(leaving->drawnScale(), Chip::smallest);
        EXPECT_LT(leaving->drawnScale(), 0.98);
        rig.run(Chip::transition().totalTime());
        EXPECT_TRUE(list->leavingChips().isEmpty());
    }
}

// The short-clip read-out rolls to its new number on a quick spring (0.2 seconds, damping 0.85), up when the seconds
// grow and down when they shrink; with reduced motion the number is simply replaced.
TEST(SettingsMotion, TheShortClipReadOutRollsToTheNewNumber)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        SettingsRig rig;
        rig.setReducedMotion(reduced);
        rig.settings().setShortClipSeconds(5);
        rig.settings().setSkipShortClips(true);
        auto window = openOn(rig, SettingsTab::general);
        auto *general = qobject_cast<GeneralSettingsView *>(window->pane(SettingsTab::general));
        ASSERT_NE(general, nullptr);
        ShortClipSlider *shortClips = general->shortClips();
        RollingLabel *readout = shortClips->readoutLabel();
        EXPECT_EQ(readout->text(), QStringLiteral("5 s"));
        EXPECT_EQ(readout->rollProgress(), 1.0) << "the number it opens with is simply there";

        const struct
        {
            const char *what;
            std::function<void()> change;
            QString shows;
        } changes[] = {
            {"the slider moves up", [&] { shortClips->slider()->setValue(12); }, QStringLiteral("12 s")},
            {"the stepper goes down", [&] { shortClips->stepDown()->click(); }, QStringLiteral("11 s")},
            {"the slider moves to Off", [&] { shortClips->slider()->setValue(0); }, QStringLiteral("Off")},
        };
        for (const auto &change : changes) {
            SCOPED_TRACE(change.what);
            change.change();
            EXPECT_EQ(readout->text(), change.shows);
            if (reduced) {
                EXPECT_EQ(readout->rollProgress(), 1.0);
                continue;
            }
            EXPECT_EQ(readout->rollProgress(), 0.0);
            rig.step(0.05);
            EXPECT_GT(readout->rollProgress(), 0.2);
            EXPECT_LT(readout->rollProgress(), 0.95);
            // Quicker than the counters' roll: nearly there after 0.15 seconds.
            rig.step(0.10);
            EXPECT_GT(readout->rollProgress(), 0.9);
            rig.run(MotionCurve::springy(MotionTuning::quick).totalTime());
            EXPECT_EQ(readout->rollProgress(), 1.0);
        }
    }
}

// Choosing a colour theme recolours the settings window through a 0.45-second ease-in-out fade from its look before;
// the setting and the theme change at once underneath. With reduced motion the new look is simply there.
TEST(SettingsMotion, ChoosingAThemeFadesTheWindowFromItsOldLook)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        SettingsRig rig;
        rig.setReducedMotion(reduced);
        rig.settings().setThemeID(ThemeID::standard);
        // Another window of the application, open behind Settings as the main window is.
        QWidget behind;
        rig.theme->attach(&behind);
        behind.resize(240, 160);
        behind.show();
        auto window = openOn(rig, SettingsTab::appearance);
        auto *appearance = qobject_cast<AppearanceSettingsView *>(window->pane(SettingsTab::appearance));
        ASSERT_NE(appearance, nullptr);
        QWidget *preview = appearance->findChild<QWidget *>(QStringLiteral("previewButton"));
        ASSERT_NE(preview, nullptr);
        // A point of the preview button's fill, in the window.
        const QPoint fill = preview->mapTo(window.get(), QPoint(6, preview->height() / 2));
        const QColor oldFill = pixelAt(snapshot(*window), fill);

        QTest::mouseClick(appearance->swatch(ThemeID::ocean), Qt::LeftButton);
        EXPECT_EQ(rig.settings().themeID(), ThemeID::ocean);
        EXPECT_EQ(rig.theme->themeID(), ThemeID::ocean);
        Crossfade *fade = appearance->themeFade();
        ASSERT_NE(fade, nullptr);
        Crossfade *behindFade = rig.theme->fadeOver(&behind);
        if (reduced) {
            EXPECT_FALSE(fade->isVisible());
            EXPECT_FALSE(behindFade->isVisible());
            EXPECT_EQ(fade->oldLook(), 0.0);
            EXPECT_FALSE(colorNear(pixelAt(snapshot(*window), fill), oldFill, 8)) << "the new fill shows at once";
            continue;
        }
        EXPECT_TRUE(fade->isVisible());
        EXPECT_EQ(fade->geometry(), window->rect()) << "it covers the whole window";
        EXPECT_EQ(fade->oldLook(), 1.0);
        EXPECT_TRUE(behindFade->isVisible()) << "the window behind fades with it";
        EXPECT_EQ(behindFade->geometry(), behind.rect());
        EXPECT_EQ(behindFade->oldLook(), 1.0);
        EXPECT_TRUE(colorNear(pixelAt(snapshot(*window), fill), oldFill)) << "the old look still shows";
        rig.step(AppearanceSettingsView::themeFadeSeconds / 2);
        EXPECT_NEAR(fade->oldLook(), 0.5, 0.05) << "half way along an ease-in-out";
        EXPECT_NEAR(behindFade->oldLook(), 0.5, 0.05) << "the window behind on the same curve";
        rig.run(AppearanceSettingsView::themeFadeSeconds / 2);
        EXPECT_EQ(fade->oldLook(), 0.0);
        EXPECT_FALSE(fade->isVisible());
        EXPECT_FALSE(behindFade->isVisible());
        const QColor newFill = pixelAt(snapshot(*window), fill);
        EXPECT_FALSE(colorNear(newFill, oldFill, 8)) << "the new theme's fill";
    }
}
