#include "SettingsTestRig.h"
#include "ui/settings/AppearanceSettingsView.h"
#include "ui/settings/Chip.h"
#include "ui/settings/EditableList.h"
#include "ui/settings/FilesSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/ShortClipSlider.h"
#include "ui/theme/Crossfade.h"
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

const char *motionName(bool reduced)
{
    return reduced ? "reduced motion" : "full motion";
}

} // namespace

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
            rig.run(MotionCurve::springy(ShortClipSlider::rollResponse, ShortClipSlider::rollDamping).totalTime());
            EXPECT_EQ(readout->rollProgress(), 1.0);
        }
    }
}
