/*
 * Checks the preset switcher, the control that shows the preset in use and has a menu for
 * applying, saving, updating and managing presets. The rig places it over the settings rig's
 * stores, with a scripted name prompt and a counter in place of opening the settings window. The
 * tests change the stores or the settings and then read the label, the tooltip, the accessible
 * name and the menu. They ask for the prepared menu again after a change, because its entries
 * depend on the state at that moment.
 */
#include "SettingsTestRig.h"
#include "ui/settings/PresetSwitcher.h"
#include "ui/theme/PlainToolTip.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

// Writes the state into the text, with " ✓" for a checked entry and " (off)" for a disabled one,
// so one comparison covers order, separators and state.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts.append(QStringLiteral("—"));
        else
            texts.append(action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString())
                         + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    }
    return texts;
}

struct SwitcherRig : SettingsRig
{
    int opened = 0;
    QStringList prompted;
    // Empty optional: the prompt was cancelled. Empty string: it was accepted without a name.
    std::optional<QString> answer;
    // Destroyed before the base class, whose presets and router the switcher uses.
    std::unique_ptr<PresetSwitcher> switcher;

    SwitcherRig()
    {
        switcher = std::make_unique<PresetSwitcher>(presets(), *router, [this] { ++opened; });
        switcher->setNamePrompt([this](QWidget *, const QString &proposed) {
            prompted.append(proposed);
            return answer;
        });
        switcher->show();
    }

    QAction *action(const char *name)
    {
        // Gives null when the menu, as prepared now, does not offer the entry; a test relies on
        // that.
        return switcher->preparedMenu()->findChild<QAction *>(QString::fromLatin1(name));
    }
};

} // namespace

TEST(PresetSwitcher, WithNoPresetsTheMenuOffersSavingAndManaging)
{
    SwitcherRig rig;
    EXPECT_EQ(rig.switcher->labelText(), QStringLiteral("No Preset"));
    EXPECT_EQ(menuTexts(rig.switcher->preparedMenu()),
              strings({"No presets yet (off)", "—", "Save Current Setup as Preset…", "—", "Manage Presets…"}));
    EXPECT_EQ(rig.switcher->proposedName(), QStringLiteral("New Preset"));
    EXPECT_EQ(rig.switcher->accessibleName(), QStringLiteral("Preset, none"));
    EXPECT_EQ(rig.switcher->toolTip(),
              QStringLiteral("Save your destination, naming and file rules as a preset to switch in one click"));
}

TEST(PresetSwitcher, PresetsWithoutOneInUse)
{
    SwitcherRig rig;
    // In lower case, so the proposal "New Preset" clashes only if case is ignored, which leads to
    // "New Preset 2".
    rig.model().presets().add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("new preset")));
    rig.model().presets().add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("  ")));
    EXPECT_EQ(menuTexts(rig.switcher->preparedMenu()),
              strings({"new preset", "Untitled Preset", "—", "Save Current Setup as Preset…", "—",
                           "Manage Presets…"}));
    EXPECT_EQ(rig.switcher->labelText(), QStringLiteral("No Preset"));
    EXPECT_EQ(rig.switcher->proposedName(), QStringLiteral("New Preset 2"));
}

TEST(PresetSwitcher, APresetInUseIsCheckedAndAnEditedOneOffersItsUpdate)
{
    SwitcherRig rig;
    PresetStore &presets = rig.model().presets();
    presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding Copy")));
    const OffloadPreset wedding
        = presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    // Preparing the menu twice in a row must not add the entries again: Wedding has to stay at
    // index 1.
    rig.switcher->preparedMenu();
    rig.switcher->preparedMenu()->actions().at(1)->trigger(); // choosing an item applies it
    EXPECT_EQ(presets.activeID(), wedding.id);
    EXPECT_EQ(rig.switcher->labelText(), QStringLiteral("Wedding"));
    EXPECT_FALSE(rig.switcher->findChild<QLabel *>(QStringLiteral("edited"))->isVisibleTo(rig.switcher.get()));
    EXPECT_EQ(menuTexts(rig.switcher->preparedMenu()),
              strings({"Wedding Copy", "Wedding ✓", "—", "Save Current Setup as Preset…", "—",
                           "Manage Presets…"}));
    EXPECT_EQ(rig.switcher->accessibleName(), QStringLiteral("Preset, Wedding"));
    EXPECT_EQ(rig.switcher->toolTip(), plainToolTip(QStringLiteral("Preset: ") + wedding.summary()));
    // The proposal builds on the preset in use. "Wedding Copy" is taken by the other preset, so it
    // becomes "Wedding Copy 2".
    EXPECT_EQ(rig.switcher->proposedName(), QStringLiteral("Wedding Copy 2"));

    rig.settings().setFolderTemplate(QStringLiteral("{year}"));
    EXPECT_TRUE(rig.switcher->findChild<QLabel *>(QStringLiteral("edited"))->isVisibleTo(rig.switcher.get()));
    EXPECT_EQ(rig.switcher->accessibleName(), QStringLiteral("Preset, Wedding, edited"));
    EXPECT_EQ(menuTexts(rig.switcher->preparedMenu()),
              strings({"Wedding Copy", "Wedding ✓", "—", "Save Current Setup as Preset…", "Update “Wedding”", "—",
                           "Manage Presets…"}));
    // Writes the current setup into the preset and keeps its name. Both are then equal again, so
    // the entry disappears.
    rig.action("updatePreset")->trigger();
    EXPECT_EQ(presets.preset(wedding.id)->folderTemplate, QStringLiteral("{year}"));
    EXPECT_EQ(presets.preset(wedding.id)->name, QStringLiteral("Wedding"));
    EXPECT_FALSE(rig.model().presetController().activePresetIsEdited());
    EXPECT_EQ(rig.action("updatePreset"), nullptr);
}

// A preset's name and summary are the user's text: shown as typed in the menu, its tooltips and the switcher's face,
// with "&" kept and markup drawn as characters.
TEST(PresetSwitcher, AHostileNameShowsAsTypedInTheMenuAndTooltips)
{
    SwitcherRig rig;
    PresetStore &presets = rig.model().presets();
    OffloadPreset hostile = rig.model().presetController().currentSetupAsPreset(QStringLiteral("R&D <b>x</b>"));
    hostile.folderTemplate = QStringLiteral("{date}/<img src=\"h.png\">");
    // From here on the test uses the preset as the store returned it.
    hostile = presets.add(hostile);
    rig.model().presetController().applyPreset(hostile);
    rig.settings().setFolderTemplate(QStringLiteral("{year}")); // edited, so "Update “…”" is offered
    QMenu *menu = rig.switcher->preparedMenu();
    // In a menu a single "&" marks the shortcut letter, so it is doubled in order to show once.
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("R&&D <b>x</b>"));
    EXPECT_EQ(rig.action("updatePreset")->text(), QStringLiteral("Update “R&&D <b>x</b>”"));
    EXPECT_EQ(menu->actions().at(0)->toolTip(), plainToolTip(hostile.summary()));
    // Makes sure the summary really contains markup; otherwise the tooltip checks would prove
    // nothing.
    EXPECT_TRUE(hostile.summary().contains(QStringLiteral("<img")));
    EXPECT_EQ(rig.switcher->toolTip(), plainToolTip(QStringLiteral("Preset: ") + hostile.summary()));
    auto *name = rig.switcher->findChild<QLabel *>(QStringLiteral("presetName"));
    // Left to itself, a label guesses the format and could draw the name as markup.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->toolTip(), plainToolTip(QStringLiteral("R&D <b>x</b>")));
}

TEST(PresetSwitcher, SavingProposesANameAndTheStoreMakesItUnique)
{
    SwitcherRig rig;
    PresetStore &presets = rig.model().presets();
    presets.add(rig.model().presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    // Differs from "Wedding" only in case, so the store makes it "wedding 2".
    rig.answer = QStringLiteral("wedding");
    rig.switcher->saveCurrentSetup();
    ASSERT_EQ(presets.presets().size(), 2);
    EXPECT_EQ(rig.prompted, QStringList{QStringLiteral("New Preset")});
    EXPECT_EQ(presets.presets().last().name, QStringLiteral("wedding 2"));
    // Saving from the switcher also puts the new preset in use, unlike the add button in the
    // settings.
    EXPECT_EQ(presets.activeID(), presets.presets().last().id);

    // Accepted with no text, so the preset gets the default name. The prompt had proposed a copy
    // of "wedding 2", the preset then in use.
    rig.answer = QString();
    rig.switcher->saveCurrentSetup();
    EXPECT_EQ(rig.prompted.last(), QStringLiteral("wedding 2 Copy"));
    EXPECT_EQ(presets.presets().last().name, QStringLiteral("New Preset"));

    rig.answer.reset(); // cancelled
    rig.switcher->saveCurrentSetup();
    EXPECT_EQ(presets.presets().size(), 3);
}

TEST(PresetSwitcher, ManagePresetsOpensTheSettingsOnThePresetsTab)
{
    SwitcherRig rig;
    // Starts on another tab, so the change to the presets tab can be seen.
    rig.router->select(SettingsTab::cameras);
    rig.action("managePresets")->trigger();
    EXPECT_EQ(rig.opened, 1);
    EXPECT_EQ(rig.defaults().string(QStringLiteral("settingsTab")), QStringLiteral("presets"));
    EXPECT_EQ(rig.router->current(), SettingsTab::presets);
}

TEST(PresetSwitcher, ALongNameIsCutAtTheEnd)
{
    SwitcherRig rig;
    // Eighty wide letters, far more than the label has room for.
    const OffloadPreset preset
        = rig.model().presets().add(rig.model().presetController().currentSetupAsPreset(QString(80, u'W')));
    rig.model().presetController().applyPreset(preset);
    const QLabel *name = rig.switcher->findChild<QLabel *>(QStringLiteral("presetName"));
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
    // Measured in the label's own font and with the ellipsis (U+2026) included.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), PresetSwitcher::maximumNameWidth);
}

TEST(PresetSwitcher, WhileAnOffloadRunsTheControlIsGreyedOut)
{
    // A setup with no controller behind it. Declared before the rig, so it outlives the switcher
    // that points to it.
    struct Running : PresetSetup
    {
        bool busy = true;
        bool isBusy() const override { return busy; }
        bool activePresetIsEdited() const override { return false; }
        void applyPreset(const OffloadPreset &) override {}
    } running;
    SwitcherRig rig;
    EXPECT_TRUE(rig.switcher->isEnabled());
    rig.switcher->setSetup(&running);
    EXPECT_FALSE(rig.switcher->isEnabled());
    running.busy = false;
    // Changing the flag tells the switcher nothing; the signal makes it ask isBusy() again.
    Q_EMIT rig.model().cardController().sessionStateChanged(); // the offload ended
    EXPECT_TRUE(rig.switcher->isEnabled());
    rig.switcher->setSetup(nullptr);
}
