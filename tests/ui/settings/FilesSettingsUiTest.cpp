/*
 * Tests the chip editor on its own and then the file rules page that is built from three of them:
 * proxies, sidecars and ignore patterns. An EditableList keeps its entries with its owner: it
 * reads them through one function, writes a whole new list through another, and passes typed text
 * through a clean function that may refuse it. The tests type into the field or press a chip's
 * remove button, then compare the owner's list with the chips on screen. The page tests also
 * follow the warning about patterns that match photos or videos, and the way back to the standard
 * rules.
 */
#include "SettingsTestRig.h"
#include "ui/settings/Chip.h"
#include "ui/settings/EditableList.h"
#include "ui/settings/FilesSettingsView.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/PlainToolTip.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Gives the texts as the chips show them, prefix included, so a stored "lrv" appears here as
// ".lrv". The order is that of the chips.
QStringList chipTexts(const EditableList &list)
{
    QStringList texts;
    for (const Chip *chip : list.chips())
        texts.append(chip->text());
    return texts;
}

// setText() replaces whatever an earlier entry left in the field, such as a refused one, so calls
// do not run together. Return then commits the text, as a user would.
void type(EditableList &list, const QString &text)
{
    list.field()->setText(text);
    QTest::keyClick(list.field(), Qt::Key_Return);
}

} // namespace

// One row of the entry table. Each row starts from the same list, ALPHA and beta, so a result can
// be read without the rows before it.
struct EntryCase
{
    const char *typed;
    std::vector<const char *> after; // the list after Return
    int writes;          // writes through the owner's function
    bool message;        // "That can’t be used here." shown
    const char *field;   // the field's text afterwards
};

class ChipEditorInput : public testing::TestWithParam<EntryCase>
{
};

// Follows one entry through the editor. "  delta " is cleaned to "DELTA", is not held yet, and
// costs one write. "Beta" is cleaned to "BETA", which matches the held "beta" when case is
// ignored, so nothing is written and the field is emptied. "no!" comes back as nullopt, so it
// stays in the field with the message.
TEST_P(ChipEditorInput, EachTypedEntryIsAddedRefusedOrDroppedAsTheTableSays)
{
    // The clean function upper-cases and refuses anything holding "!" or nothing but blanks.
    QStringList items{QStringLiteral("ALPHA"), QStringLiteral("beta")};
    int writes = 0;
    // Both functions work on the test's own list by reference, so items shows exactly what the
    // editor wrote. The counter tells a skipped write from one that stored an equal list.
    EditableList list([&] { return items; },
                      [&](const QStringList &next) {
                          items = next;
                          ++writes;
                      },
                      QStringLiteral("Add"), QStringLiteral("."),
                      [](const QString &typed) -> std::optional<QString> {
                          const QString trimmed = typed.trimmed();
                          // Blanks and a "!" give the same nullopt, yet the table wants a message
                          // only for "no!". The editor therefore has to tell blank input from
                          // refused input by itself.
                          if (trimmed.isEmpty() || trimmed.contains(u'!'))
                              return std::nullopt;
                          return trimmed.toUpper();
                      });
    // isVisible() is false for a child whose window is not shown, so without this the message
    // could never be seen.
    list.show();
    type(list, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(items, strings(GetParam().after));
    EXPECT_EQ(writes, GetParam().writes);
    EXPECT_EQ(list.refusal()->isVisible(), GetParam().message);
    EXPECT_EQ(list.field()->text(), QString::fromUtf8(GetParam().field));
    if (GetParam().message) {
        // One more character hides the message.
        QTest::keyClick(list.field(), Qt::Key_X);
        EXPECT_FALSE(list.refusal()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChipEditorInput,
    testing::Values(EntryCase{"gamma", {"ALPHA", "beta", "GAMMA"}, 1, false, ""},
                    EntryCase{"  delta ", {"ALPHA", "beta", "DELTA"}, 1, false, ""},
                    EntryCase{"alpha", {"ALPHA", "beta"}, 0, false, ""},   // held, in another case
                    EntryCase{"Beta", {"ALPHA", "beta"}, 0, false, ""},    // held: the list's spelling stays
                    EntryCase{"no!", {"ALPHA", "beta"}, 0, true, "no!"},   // refused: kept for correction
                    EntryCase{"   ", {"ALPHA", "beta"}, 0, false, "   "},  // blanks: no message
                    EntryCase{"", {"ALPHA", "beta"}, 0, false, ""}));

TEST(ChipEditor, AddIsDisabledForBlanksAndChipsRemoveTheirExactEntry)
{
    // Two entries that differ only in case. A removal that ignored case could take "a" when the
    // chip for "A" is pressed.
    QStringList items{QStringLiteral("a"), QStringLiteral("A")};
    EditableList list([&] { return items; }, [&](const QStringList &next) { items = next; },
                      QStringLiteral("Add"), QStringLiteral("."),
                      [](const QString &typed) -> std::optional<QString> { return typed; });
    list.show();
    EXPECT_FALSE(list.addButton()->isEnabled());
    // A space and a tab count as blank, so the button looks at the content and not merely at the
    // length.
    list.field()->setText(QStringLiteral(" \t"));
    EXPECT_FALSE(list.addButton()->isEnabled());
    list.field()->setText(QStringLiteral("b"));
    EXPECT_TRUE(list.addButton()->isEnabled());

    EXPECT_EQ(chipTexts(list), strings({".a", ".A"}));
    Chip *second = list.chips().at(1);
    EXPECT_EQ(second->removeButton()->toolTip(), plainToolTip(QStringLiteral("Remove .A")));
    EXPECT_EQ(second->removeButton()->accessibleName(), QStringLiteral("Remove .A"));
    second->removeButton()->click();
    // Gives work queued by the click a chance to run before the list is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(items, QStringList{QStringLiteral("a")});

    items.clear();
    // The list was emptied behind the editor's back, and refresh() makes it read the owner's list
    // again. With no entries, the placeholder takes the place of the chips.
    list.refresh();
    EXPECT_TRUE(list.none()->isVisible());
    EXPECT_TRUE(list.chips().isEmpty());
}

TEST(FilesSettings, TheBuiltInRulesShowAsChipsWithNothingToRestore)
{
    SettingsRig rig;
    // Set explicitly so the test does not lean on what a fresh rig holds.
    rig.settings().setFileRules(FileRules::standard());
    FilesSettingsView view(rig.settings());
    view.show();
    EXPECT_EQ(chipTexts(*view.proxies()), strings({".lrv", ".lrf"}));
    EXPECT_EQ(chipTexts(*view.sidecars()), strings({".thm", ".xml", ".srt"}));
    EXPECT_EQ(chipTexts(*view.ignoreList()), FileRules::standard().ignorePatterns);
    EXPECT_TRUE(view.riskNotice()->isHidden());
    EXPECT_FALSE(view.restoreDefaults()->isEnabled());
}

TEST(FilesSettings, APatternMatchingVideoIsStoredWarnedAndNoticedUntilRestore)
{
    SettingsRig rig;
    rig.settings().setFileRules(FileRules::standard());
    FilesSettingsView view(rig.settings());
    view.show();
    type(*view.ignoreList(), QStringLiteral("*.MOV"));
    // The pattern is stored in the case it was typed, unlike extensions, which are lowered. It
    // goes to the end, so last() finds both the entry and its chip.
    EXPECT_EQ(rig.settings().fileRules().ignorePatterns.last(), QStringLiteral("*.MOV"));
    const QList<Chip *> chips = view.ignoreList()->chips();
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_TRUE(chips.last()->hasWarning());
    // The warning belongs to the one chip that causes it. The standard patterns beside it stay
    // unmarked.
    EXPECT_FALSE(chips.first()->hasWarning());
    EXPECT_TRUE(view.riskNotice()->isVisible());
    EXPECT_EQ(SettingsText::warningLabel(view.riskNotice())->text(),
              QStringLiteral("*.MOV matches photos or videos. Those files won’t be offloaded, and formatting the card "
                             "erases them."));
    EXPECT_TRUE(view.restoreDefaults()->isEnabled());

    view.restoreDefaults()->click();
    EXPECT_TRUE(FilesSettingsView::equalsStandard(rig.settings().fileRules()));
    EXPECT_EQ(rig.settings().fileRules(), FileRules::standard());
    EXPECT_FALSE(view.restoreDefaults()->isEnabled());
    EXPECT_TRUE(view.riskNotice()->isHidden());
}

TEST(FilesSettings, ExtensionsAreCleanedAndBadEntriesRefused)
{
    SettingsRig rig;
    rig.settings().setFileRules(FileRules::standard());
    FilesSettingsView view(rig.settings());
    view.show();
    type(*view.proxies(), QStringLiteral("  .INSV "));
    // "  .INSV " loses its blanks, its leading dot and its capitals and is stored as "insv". The
    // chip puts the dot back as a prefix, so the screen shows ".insv".
    EXPECT_EQ(rig.settings().fileRules().proxyExtensions, strings({"lrv", "lrf", "insv"}));
    EXPECT_EQ(chipTexts(*view.proxies()).last(), QStringLiteral(".insv"));

    // Only a leading dot is dropped. One inside the entry gets it refused, and the stored
    // extensions stay as they were.
    type(*view.sidecars(), QStringLiteral("xml.bak"));
    EXPECT_TRUE(view.sidecars()->refusal()->isVisible());
    EXPECT_EQ(rig.settings().fileRules().sidecarExtensions, FileRules::standard().sidecarExtensions);

    // Has a folder in front of the name part, and is refused without a write.
    type(*view.ignoreList(), QStringLiteral("DCIM/*.tmp"));
    EXPECT_TRUE(view.ignoreList()->refusal()->isVisible());
    EXPECT_EQ(rig.settings().fileRules().ignorePatterns, FileRules::standard().ignorePatterns);
}

TEST(FilesSettings, RemovingTheLastChipStoresAnEmptyList)
{
    SettingsRig rig;
    FileRules rules = FileRules::standard();
    rules.proxyExtensions = {QStringLiteral("lrv")};
    rig.settings().setFileRules(rules);
    FilesSettingsView view(rig.settings());
    view.show();
    view.proxies()->chips().first()->removeButton()->click();
    QCoreApplication::processEvents();
    // An empty list is a valid choice and has to be stored as such. If it were read as "not set",
    // the standard extensions would come back and nobody could switch the proxies off.
    EXPECT_TRUE(rig.settings().fileRules().proxyExtensions.isEmpty());
    EXPECT_TRUE(view.proxies()->none()->isVisible());
    EXPECT_TRUE(view.restoreDefaults()->isEnabled());
}

// Patterns go in as they would be stored. An empty notice means that none of them is a risk.
struct RiskCase
{
    std::vector<const char *> patterns;
    const char *notice;
};

class RiskNotice : public testing::TestWithParam<RiskCase>
{
};

TEST_P(RiskNotice, NamesTheRiskyPatternsInStoredOrder)
{
    EXPECT_EQ(FilesSettingsView::riskNoticeText(strings(GetParam().patterns)), QString::fromUtf8(GetParam().notice));
}

// In the second row the harmless ".DS_Store" is left out and the other two keep their order and
// spelling, joined by a comma. "C0001*" shows that a pattern without an extension can be a risk
// too.
INSTANTIATE_TEST_SUITE_P(
    Table, RiskNotice,
    testing::Values(RiskCase{{".DS_Store", "Thumbs.db"}, ""},
                    RiskCase{{"*.mp4", ".DS_Store", "*.JPG"},
                             "*.mp4, *.JPG matches photos or videos. Those files won’t be offloaded, and formatting "
                             "the card erases them."},
                    RiskCase{{"C0001*"},
                             "C0001* matches photos or videos. Those files won’t be offloaded, and formatting the "
                             "card erases them."}));

TEST(FilesSettings, ReorderedStandardRulesAreNotTheStandard)
{
    FileRules rules = FileRules::standard();
    EXPECT_TRUE(FilesSettingsView::equalsStandard(rules));
    // Swaps "lrv" and "lrf". The entries are the same but the comparison looks at order, so the
    // rules no longer count as standard.
    std::swap(rules.proxyExtensions[0], rules.proxyExtensions[1]);
    EXPECT_FALSE(FilesSettingsView::equalsStandard(rules));
}

TEST(ChipEditor, ANewChipFadesInUnlessTheDesktopAsksForReducedMotion)
{
    for (const bool reduced : {false, true}) {
        SettingsRig rig;
        DesktopAppearance desktop;
        desktop.reducedMotion = reduced;
        rig.theme->setDesktop(desktop);
        QStringList items{QStringLiteral("a")};
        EditableList list([&] { return items; }, [&](const QStringList &next) { items = next; },
                          QStringLiteral("Add"), QString(),
                          [](const QString &typed) -> std::optional<QString> { return typed; });
        rig.theme->attach(&list);
        list.show();
        type(list, QStringLiteral("b"));
        // Another refresh right after the new chip appeared must neither end its fade nor start
        // one on the chip that was there before.
        list.refresh();
        // Stops here when the count is wrong, because first() and last() need a list that is not
        // empty.
        ASSERT_EQ(list.chips().size(), 2);
        EXPECT_EQ(list.chips().first()->graphicsEffect(), nullptr) << reduced;
        // Covers both runs: the new chip carries an effect when motion is allowed and none when it
        // is reduced. The streamed flag tells which run failed.
        EXPECT_EQ(list.chips().last()->graphicsEffect() != nullptr, !reduced) << reduced;
    }
}
