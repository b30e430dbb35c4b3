/*
 * Drives the naming settings and their small widgets with real clicks and key presses, then checks
 * what reaches the settings and what the view says about it. A click on a chip hands over a token,
 * the view inserts it into its current target field, and the new template is stored in
 * AppSettings, from which messages and examples follow. NamingRig supplies a shown, active window,
 * which the focus tests depend on. The remaining tests build example paths, folder segments and
 * the separator menu directly, without that window.
 */
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "ui/destination/ExamplePaths.h"
#include "ui/destination/NamingSettingsView.h"
#include "ui/destination/SegmentView.h"
#include "ui/destination/SeparatorMenu.h"
#include "ui/destination/TokenChips.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>


namespace {

// The order of the members matters. cameras takes its path from folder, so folder must be built
// first, and view, declared last, is destroyed before the settings and the store it was built
// with.
struct NamingRig
{
    QTemporaryDir folder;
    AppSettings settings{nullptr};
    CameraStore cameras{folder.filePath(QStringLiteral("cameras.json"))};
    std::unique_ptr<NamingSettingsView> view;

    NamingRig()
    {
        view = std::make_unique<NamingSettingsView>(settings, cameras);
        view->show();
        // Qt reports a focus widget only inside the active window, so the focus checks would fail
        // without this and the wait after it.
        QApplication::setActiveWindow(view.get());
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and so
        // doesn't compile in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get(), HangLimit::msecs));
    }
    // Finds a chip by its visible text. A missing chip is recorded with ADD_FAILURE, since the
    // fatal macros can't be used in a function that returns a value.
    QAbstractButton *chip(const QString &text) const
    {
        for (QAbstractButton *chip : view->chips()->chips()) {
            if (chip->text() == text)
                return chip;
        }
        ADD_FAILURE() << "no chip " << text.toStdString();
        return nullptr;
    }
};

} // namespace

TEST(TokenChips, EveryTokenInOrderAndAClickInsertsOnce)
{
    QList<TemplateToken> inserted;
    TokenChips chips([&](TemplateToken token) { inserted.append(token); });
    QStringList texts;
    for (QAbstractButton *chip : chips.chips())
        texts.append(chip->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("{project}"), QStringLiteral("{camera}"), QStringLiteral("{date}"),
                                  QStringLiteral("{year}"), QStringLiteral("{month}"), QStringLiteral("{day}"),
                                  QStringLiteral("{time}"), QStringLiteral("{type}"), QStringLiteral("{card}"),
                                  QStringLiteral("{original}"), QStringLiteral("{seq}"), QStringLiteral("{ext}")}));
    // Position 9 is {original} in the order checked above, so adding or moving a token means
    // changing this index too.
    QAbstractButton *original = chips.chips().at(9);
    QTest::mouseClick(original, Qt::LeftButton);
    // Comparing the whole list also catches a click that inserts the token twice.
    EXPECT_EQ(inserted, QList<TemplateToken>{TemplateToken::original});
    EXPECT_TRUE(original->toolTip().contains(QStringLiteral("Original file name, no extension")));
    EXPECT_EQ(original->accessibleName(), QStringLiteral("Insert original token"));
    // A chip that took the focus on a click would pull it away from the template field being
    // edited.
    EXPECT_EQ(original->focusPolicy(), Qt::NoFocus);
}

TEST(NamingTab, ChipsGoToTheFileTemplateUntilAFieldHadFocus)
{
    NamingRig rig;
    rig.settings.setFolderTemplate(QStringLiteral("{date}"));
    rig.settings.setFileTemplate(QStringLiteral("{date}_"));
    // No field has had the focus yet, so the target starts as the file template.
    EXPECT_EQ(rig.view->target(), NamingSettingsView::TemplateField::file);
    QTest::mouseClick(rig.chip(QStringLiteral("{seq}")), Qt::LeftButton);
    EXPECT_EQ(rig.settings.fileTemplate(), QStringLiteral("{date}_{seq}"));
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{date}"));
    // Inserting moves the focus into the field that got the token, so typing can go on there.
    EXPECT_EQ(QApplication::focusWidget(), rig.view->field(NamingSettingsView::TemplateField::file));
    EXPECT_TRUE(rig.view->footer().endsWith(QStringLiteral("file name.")));

    // Focusing a field is what makes it the target: the same kind of click now turns {date} into
    // {date}{camera} in the folder template.
    rig.view->field(NamingSettingsView::TemplateField::folder)->setFocus();
    QTest::mouseClick(rig.chip(QStringLiteral("{camera}")), Qt::LeftButton);
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{date}{camera}"));
    EXPECT_EQ(QApplication::focusWidget(), rig.view->field(NamingSettingsView::TemplateField::folder));
    EXPECT_EQ(rig.view->footer(), QStringLiteral("Click a token to add it to the folder structure."));

    // Focus leaves both fields: the chips still go to the folder.
    rig.view->setFocus();
    rig.view->field(NamingSettingsView::TemplateField::folder)->clearFocus();
    QTest::mouseClick(rig.chip(QStringLiteral("{card}")), Qt::LeftButton);
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{date}{camera}{card}"));
}

TEST(NamingTab, TypingWritesEveryKeystroke)
{
    NamingRig rig;
    QLineEdit *folder = rig.view->field(NamingSettingsView::TemplateField::folder);
    folder->setFocus();
    folder->selectAll();
    // The brace is left open on purpose: the unfinished text is stored as typed, and the view
    // reports an error instead of holding the text back.
    QTest::keyClicks(folder, QStringLiteral("{year"));
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{year"));
    EXPECT_TRUE(rig.view->messages(NamingSettingsView::TemplateField::folder).first().startsWith(QStringLiteral("templateError:")));
    QTest::keyClick(folder, Qt::Key_BraceRight);
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{year}"));
    // Once the brace is closed the error is gone and the field's standing note takes its place as
    // the only message.
    EXPECT_EQ(rig.view->messages(NamingSettingsView::TemplateField::folder),
              QStringList{NamingSettingsView::note(NamingSettingsView::TemplateField::folder)});
    // {year} has six characters, so the caret stands right after the brace and the trip through
    // the settings hasn't moved it.
    EXPECT_EQ(folder->cursorPosition(), 6);
}

TEST(NamingTab, IssueLinesInTheParsersOrder)
{
    NamingRig rig;
    // The two fields treat empty text differently: an empty folder template is allowed and shows
    // just its note, while an empty file template is an error.
    rig.settings.setFolderTemplate(QString());
    rig.settings.setFileTemplate(QString());
    EXPECT_EQ(rig.view->messages(NamingSettingsView::TemplateField::folder),
              QStringList{NamingSettingsView::note(NamingSettingsView::TemplateField::folder)});
    EXPECT_EQ(rig.view->messages(NamingSettingsView::TemplateField::file),
              QStringList{QStringLiteral("templateError:The file name can\u2019t be empty.")});
    EXPECT_EQ(rig.view->field(NamingSettingsView::TemplateField::folder)->placeholderText(),
              QStringLiteral("Files go straight into the destination"));

    rig.settings.setFileTemplate(QStringLiteral("{date}_{nope}"));
    // The expected lines are built from the parser's own issues, so this checks the order and the
    // severity prefixes and stays valid when the wording changes.
    const auto issues = NamingTemplate::parse(rig.settings.fileTemplate(), NamingTemplate::Kind::file).issues;
    QStringList expected;
    for (const TemplateIssue &issue : issues)
        expected.append((issue.severity == TemplateIssue::Severity::error ? QStringLiteral("templateError:")
                                                                          : QStringLiteral("templateWarning:"))
                        + issue.message);
    // Without an issue the comparison below would prove nothing about the issue lines.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(rig.view->messages(NamingSettingsView::TemplateField::file), expected);
    ASSERT_TRUE(rig.view->examples()->shown() == std::nullopt);
}

TEST(NamingTab, ExamplesMenuChecksTheExactPairAndResets)
{
    NamingRig rig;
    // Collects every checked entry, so comparing with a list of one also shows that no second
    // entry is checked.
    auto checked = [&] {
        QStringList names;
        for (QAction *action : rig.view->examplesMenu()->actions()) {
            if (action->isChecked())
                names.append(action->text());
        }
        return names;
    };
    // No preset has this folder template, so the menu must show no check mark at all.
    rig.settings.setFolderTemplate(QStringLiteral("{x}"));
    EXPECT_TRUE(checked().isEmpty());
    rig.view->resetToDefault();
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{date}/{project}"));
    EXPECT_EQ(rig.settings.fileTemplate(), QStringLiteral("{date}_{project}_{seq}"));
    // The reset writes both templates, and together they are the first preset; reordering the
    // presets would break this.
    EXPECT_EQ(checked(), QStringList{NamingPreset::all().first().name});
    const QList<QAction *> actions = rig.view->examplesMenu()->actions();
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Reset to Default"));
    // The folder template still equals that of the first preset. Its check mark has to go all the
    // same, because a preset counts only when both templates match.
    rig.settings.setFileTemplate(QStringLiteral("{original}"));
    for (const QString &name : checked())
        EXPECT_NE(name, NamingPreset::all().first().name);
}

// The samples are dated in the machine's own time zone, so the lines read the same in every zone; ctest runs this
// test once more with TZ pinned far from UTC.
TEST(ExamplePaths, SampleCardLinesInTheLocalZone)
{
    QTemporaryDir folder;
    AppSettings settings(nullptr);
    CameraStore cameras(folder.filePath(QStringLiteral("cameras.json")));
    settings.setFolderTemplate(QStringLiteral("{date}/{project}_{camera}_{card}"));
    settings.setFileTemplate(QStringLiteral("{date}_{time}_{seq}"));
    const auto lines = ExamplePaths::lines(settings, cameras);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2);
    // With nothing set, Destination and Coastline stand in for the destination and the project.
    // The MP4 folder isn't in the template; it is added below its levels. The extension becomes
    // lower case, while the source name keeps its own.
    EXPECT_EQ(lines->at(0), (ExamplePaths::Line{QStringLiteral("film"),
                                                QStringLiteral("Destination/2026-10-25/Coastline_FX3_A7SIII/MP4/"
                                                               "2026-10-25_143005_0001.mp4"),
                                                QStringLiteral("from C0001.MP4")}));
    EXPECT_EQ(lines->at(1).symbol, QStringLiteral("photo"));
    EXPECT_EQ(lines->at(1).from, QStringLiteral("from DSC00012.ARW"));
    // The photo is dated one minute after the clip, 143105 against 143005, and is numbered 0001 as
    // well, so the two samples don't share one sequence.
    EXPECT_TRUE(lines->at(1).path.endsWith(QStringLiteral("/ARW/2026-10-25_143105_0001.arw"))) << lines->at(1).path.toStdString();

    settings.setDestinationPath(QStringLiteral("/srv/media/Footage"));
    settings.setLastProject(QStringLiteral("Wedding"));
    const Camera fx = cameras.add(QStringLiteral("Sony FX6"), QString());
    // Only the presence of the camera in the store matters here, not the returned value.
    Q_UNUSED(fx);
    const auto named = ExamplePaths::lines(settings, cameras);
    ASSERT_TRUE(named.has_value());
    EXPECT_TRUE(named->at(0).path.startsWith(QStringLiteral("Footage/2026-10-25/Wedding_SonyFX6_A7SIII/")))
        << named->at(0).path.toStdString();

    settings.setFileTemplate(QStringLiteral("{date}"));
    EXPECT_TRUE(ExamplePaths::lines(settings, cameras).has_value()); // a warning alone still shows examples
    settings.setFileTemplate(QStringLiteral("{date"));
    // An unclosed brace is an error, and that withholds all the lines rather than showing a partly
    // filled path.
    EXPECT_EQ(ExamplePaths::lines(settings, cameras), std::nullopt);
}

TEST(SegmentView, OneAndThreePieceLevels)
{
    TreeSegment single;
    single.index = 0;
    single.text = QStringLiteral("2026-10-25");
    single.label = QStringLiteral("Date");
    // The payload names the level in the template, here 1, and is separate from index, which is 0
    // for this piece.
    single.payload = FolderTemplateEditor::Payload::ofLevel(1);
    int removedLevels = 0;
    const SegmentView::Editing editing{[&] { ++removedLevels; }, [](int) {}, [](int) {}};
    SegmentView one(single, true, editing, false);
    EXPECT_EQ(one.helpText(), QStringLiteral("Date. Drag to move this level."));
    EXPECT_EQ(one.menuTitles(), QStringList{QStringLiteral("Remove Folder Level")});
    // This is the text that RowDrop::payload reads back on a drop, so the two formats have to
    // change together.
    EXPECT_EQ(FolderTemplateEditor::text(one.segment().payload), QStringLiteral("orvel-level:1"));

    TreeSegment second = single;
    second.index = 1;
    second.label = QStringLiteral("Project");
    // ofItem(1, 1) is item 1 within level 1. Dragging this piece moves one item and not the whole
    // level, which is why the help text and the menu differ from the first view.
    second.payload = FolderTemplateEditor::Payload::ofItem(1, 1);
    SegmentView middle(second, true, editing, true);
    EXPECT_EQ(middle.helpText(),
              QStringLiteral("Project. Drag to reorder, or drag between folders to make it its own level."));
    // The empty title is the separator: actions on the single piece stand above it, the one on the
    // whole level below.
    EXPECT_EQ(middle.menuTitles(), (QStringList{QStringLiteral("Move \u201CProject\u201D to Its Own Level"),
                                                QStringLiteral("Remove \u201CProject\u201D"), QString(),
                                                QStringLiteral("Remove Folder Level")}));
    EXPECT_EQ(FolderTemplateEditor::text(middle.segment().payload), QStringLiteral("orvel-item:1:1"));

    // Two things can each take the menu away: the false flag here, even with callbacks present,
    // and missing callbacks further down, even with the flag true.
    SegmentView locked(second, false, editing, true);
    EXPECT_TRUE(locked.menuTitles().isEmpty());
    EXPECT_TRUE(locked.toolTip().isEmpty());
    SegmentView noActions(second, true, std::nullopt, true);
    EXPECT_TRUE(noActions.menuTitles().isEmpty());
}

TEST(SeparatorMenu, GlyphsEntriesAndTheCheckedOne)
{
    QStringList chosen;
    SeparatorMenu menu(QStringLiteral(" "), [&](const QString &s) { chosen.append(s); });
    // A plain space would leave the button looking blank, so the visible sign U+2423 stands for
    // it.
    EXPECT_EQ(menu.text(), QStringLiteral("\u2423"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("What goes between the names side by side"));
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Separator, Space"));
    QStringList titles;
    QString checked;
    for (QAction *action : menu.menu()->actions()) {
        titles.append(action->text());
        if (action->isChecked())
            checked = action->text();
    }
    // Each title joins a name and its glyph with two spaces. The empty separator has no character
    // to show, so its glyph is the word none.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Underscore  _"), QStringLiteral("Hyphen  -"),
                                   QStringLiteral("Space  \u2423"), QStringLiteral("None  none")}));
    EXPECT_EQ(checked, QStringLiteral("Space  \u2423"));
    menu.menu()->actions().at(2)->trigger(); // the current one is still handed on
    EXPECT_EQ(chosen, QStringList{QStringLiteral(" ")});
    EXPECT_EQ(SeparatorMenu::glyph(QString()), QStringLiteral("none"));
}
