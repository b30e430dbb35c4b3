/*
 * Checks the tree that previews where planned files will land: which rows appear, what each row
 * says, how rows open and close, and how drops edit the folder template. Each test builds a rig
 * that feeds a template, a plan and a pretend disk into one model, then reads the rows back and
 * asks for their content. Settings and disk can change after the rig is built, but a folder that
 * was already listed is read again only after the refresh key changes. Edits show up in the
 * template held by the settings, or as a counted refusal.
 */
#include "PlanSamples.h"

#include "stores/AppSettings.h"
#include "ui/destination/EditFeedback.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/TemplateDrop.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// A destination whose disk the test describes: folder path below the root -> subfolder names.
struct Rig
{
    // The model is built from the settings and the feedback, so both have to be declared before
    // it.
    AppSettings settings{nullptr};
    CountingFeedback feedback;
    FolderLayoutModel model{settings, feedback};
    QHash<QString, QStringList> disk;
    // Counts calls to the lister, so a test can tell a cached listing from a fresh one.
    int listings = 0;

    explicit Rig(const QList<PlannedFile> &plan, const QString &folderTemplate = QStringLiteral("{date}/{project}"))
    {
        settings.setFolderTemplate(folderTemplate);
        model.setRoot(QStringLiteral("/dest/Footage"));
        // The lambda captures this and reads the disk at call time, so a test can describe folders
        // after construction, but the rig has to stay at the same address.
        model.setLister([this](const QString &folder) -> std::optional<QStringList> {
            ++listings;
            // Turns the full path into the key used by the disk: "/dest/Footage/2024/05" becomes
            // "2024/05", and the root itself becomes the empty string.
            const QString relative = folder == QStringLiteral("/dest/Footage")
                                         ? QString()
                                         : folder.mid(QStringLiteral("/dest/Footage/").size());
            // The root counts as present even when the test never described it, and then lists as
            // empty. Any other folder without an entry gives nullopt, meaning it does not exist,
            // which differs from an entry with an empty list.
            if (relative.isEmpty() || disk.contains(relative))
                return disk.value(relative);
            return std::nullopt;
        });
        model.setPlan(plan);
        model.setEditable(true);
    }

    // Joins id and depth, as in "f:2024@1", so that one list comparison checks order and nesting
    // together.
    QStringList ids()
    {
        QStringList result;
        for (const TreeRow &row : model.rows())
            result.append(row.id + u'@' + QString::number(row.depth));
        return result;
    }
    // Looks the row up afresh, so its expanded state is current; fetch it again after a toggle. A
    // missing id fails the test but does not stop it, and the caller goes on with a default row.
    TreeRow row(const QString &id)
    {
        for (const TreeRow &row : model.rows()) {
            if (row.id == id)
                return row;
        }
        ADD_FAILURE() << "no row " << id.toStdString();
        return {};
    }
};

} // namespace

TEST(LayoutRows, OneFileOnTheChainOpensTheChain)
{
    Rig rig({planned(QStringLiteral("2024/05"), QStringLiteral("A001.MOV"))});
    const QList<TreeRow> rows = rig.model.rows();
    // Has to be fatal, since the lines below index into the list.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].id, QStringLiteral("f:"));
    EXPECT_EQ(rows[0].expanded, true);
    EXPECT_EQ(rows[1].id, QStringLiteral("f:2024"));
    EXPECT_EQ(rows[1].expanded, true);
    // The disk has no entry for 2024, so the folder is planned but not there yet.
    EXPECT_FALSE(rows[1].exists);
    EXPECT_EQ(rows[2].id, QStringLiteral("f:2024/05"));
    EXPECT_EQ(rows[3].id, QStringLiteral("file:A001.MOV"));
    EXPECT_EQ(rows[3].depth, 3);
    // A file has nothing to open, so its state is absent rather than false.
    EXPECT_EQ(rows[3].expanded, std::nullopt);
}

TEST(LayoutRows, FiveOrMoreOtherFoldersFold)
{
    Rig rig({planned(QStringLiteral("2024"), QStringLiteral("A001.MOV"))}, QStringLiteral("{year}"));
    rig.disk.insert(QString(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                QStringLiteral("e"), QStringLiteral("f")});
    // The six unplanned folders collapse into the single row "o:", which starts closed and comes
    // after the planned folder.
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("f:@0"), QStringLiteral("f:2024@1"),
                                      QStringLiteral("file:A001.MOV@2"), QStringLiteral("o:@1")}));
    rig.model.toggle(rig.row(QStringLiteral("o:")), false);
    // Opening the group keeps the four rows and adds the six folders one level deeper, at depth 2.
    EXPECT_EQ(rig.ids().size(), 4 + 6);
    EXPECT_EQ(rig.ids().last(), QStringLiteral("f:f@2"));

    Rig four({planned(QStringLiteral("2024"), QStringLiteral("A001.MOV"))}, QStringLiteral("{year}"));
    four.disk.insert(QString(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // Four others stay below the folding limit and appear directly at depth 1. Skipping three rows
    // passes the root, the planned folder and its file.
    EXPECT_EQ(four.ids().mid(3), (QStringList{QStringLiteral("f:a@1"), QStringLiteral("f:b@1"),
                                              QStringLiteral("f:c@1"), QStringLiteral("f:d@1")}));
}

TEST(LayoutRows, OneFileShowsItselfTwoFilesGroup)
{
    Rig rig({planned(QStringLiteral("A"), QStringLiteral("1.MOV")), planned(QStringLiteral("B"), QStringLiteral("2.MOV")),
             planned(QStringLiteral("B"), QStringLiteral("3.MOV"))},
            QStringLiteral("{camera}"));
    // Opens the folders but leaves the group of files in B closed, which the next checks rely on.
    rig.model.expandAll();
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("f:@0"), QStringLiteral("f:A@1"), QStringLiteral("file:1.MOV@2"),
                                      QStringLiteral("f:B@1"), QStringLiteral("n:B@2")}));
    EXPECT_EQ(rig.row(QStringLiteral("n:B")).expanded, false);
    // A closed group borrows the name of its first file and counts the rest: two files give "+ 1
    // more".
    const TreeRowContent collapsed = rig.model.rowFacts().content(rig.row(QStringLiteral("n:B")));
    EXPECT_EQ(collapsed.title, QStringLiteral("2.MOV"));
    EXPECT_EQ(collapsed.symbol, QStringLiteral("film"));
    EXPECT_EQ(collapsed.trailingNote, QStringLiteral("+ 1 more"));
    rig.model.toggle(rig.row(QStringLiteral("n:B")), false);
    // The content depends on the expanded state carried by the row, so the row is fetched again
    // after the toggle.
    const TreeRowContent open = rig.model.rowFacts().content(rig.row(QStringLiteral("n:B")));
    EXPECT_EQ(open.title, QStringLiteral("2 files"));
    EXPECT_EQ(open.symbol, QStringLiteral("doc.on.doc"));
    EXPECT_EQ(rig.ids().last(), QStringLiteral("file:3.MOV@3"));
}

TEST(LayoutRows, QuickDumpShowsTheLeftOutLevelFirst)
{
    Rig rig({planned(QStringLiteral("2024-05-01"), QStringLiteral("A001.MOV"))}, QStringLiteral("{project}/{date}"));
    rig.settings.setQuickDump(true);
    const QList<TreeRow> rows = rig.model.rows();
    ASSERT_GE(rows.size(), 2);
    // The left-out project level still gets a row, with the id "g:" plus its level number. The
    // date folder is the first one in the plan, yet it keeps level 1, its place in the template.
    EXPECT_EQ(rows[1].id, QStringLiteral("g:0"));
    EXPECT_EQ(rows[1].depth, 1);
    EXPECT_EQ(rows[2].id, QStringLiteral("f:2024-05-01"));
    EXPECT_EQ(rows[2].level, 1);
    const TreeRowContent ghost = rig.model.rowFacts().content(rows[1]);
    EXPECT_EQ(ghost.title, QStringLiteral("Project"));
    EXPECT_EQ(ghost.style, TreeRowContent::Style::ghost);
    EXPECT_EQ(ghost.help, QStringLiteral("Quick dump leaves this folder out"));
}

TEST(LayoutRows, LevelNumbersOnlyWhenTheCountsAgree)
{
    // The default template has two levels and the plan has two folders, so each folder maps to the
    // level at its position.
    Rig equal({planned(QStringLiteral("2024-05-01/Wedding"), QStringLiteral("A001.MOV"))});
    EXPECT_EQ(equal.row(QStringLiteral("f:2024-05-01")).level, 0);
    EXPECT_EQ(equal.row(QStringLiteral("f:2024-05-01/Wedding")).level, 1);
    // One folder against two levels leaves it open which level the folder stands for, so it gets
    // no number.
    Rig differ({planned(QStringLiteral("2024-05-01"), QStringLiteral("A001.MOV"))});
    EXPECT_EQ(differ.row(QStringLiteral("f:2024-05-01")).level, std::nullopt);
}

TEST(LayoutRows, CollapsedStaysCollapsedAndListingsAreCached)
{
    Rig rig({planned(QStringLiteral("2024/05"), QStringLiteral("A001.MOV"))});
    // The chain was open by default, so this toggle closes it, and the stored choice outlasts
    // later rebuilds of the rows.
    rig.model.toggle(rig.row(QStringLiteral("f:2024")), false);
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("f:@0"), QStringLiteral("f:2024@1")}));
    const int before = rig.listings;
    rig.model.rows();
    EXPECT_EQ(rig.listings, before);
    // The first key is only remembered; the listings are dropped when a different key follows, as
    // "b" does below.
    rig.model.setRefreshKey(QStringLiteral("a"));
    rig.model.rows();
    EXPECT_EQ(rig.listings, before);
    rig.model.setRefreshKey(QStringLiteral("b"));
    rig.model.rows();
    EXPECT_GT(rig.listings, before);
}

TEST(LayoutRows, HiddenAndCaseMatchingFoldersAreNotOthers)
{
    Rig rig({planned(QStringLiteral("MP4"), QStringLiteral("A001.MP4"))}, QStringLiteral("{type}"));
    // Neither name may show up as another folder: the first is hidden by its leading dot, the
    // second equals the planned MP4 apart from case.
    rig.disk.insert(QString(), {QStringLiteral(".Trash"), QStringLiteral("mp4")});
    // An entry with an empty list makes the lister answer for the planned folder, so it counts as
    // existing.
    rig.disk.insert(QStringLiteral("MP4"), {});
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("f:@0"), QStringLiteral("f:MP4@1"),
                                      QStringLiteral("file:A001.MP4@2")}));
    EXPECT_TRUE(rig.row(QStringLiteral("f:MP4")).exists);
}

TEST(LayoutContent, FolderTextsTable)
{
    Rig rig({planned(QStringLiteral("2024-05-01/MOV"), QStringLiteral("A001.MOV"), FileRole::main, QStringLiteral("MOV"))},
            QStringLiteral("{date}"));
    // Only the folder's own entry is added, not its name in the root listing; that is enough for
    // it to count as already there.
    rig.disk.insert(QStringLiteral("2024-05-01"), {});
    const TreeRowContent root = rig.model.rowFacts().content(rig.row(QStringLiteral("f:")));
    EXPECT_EQ(root.help, QStringLiteral("/dest/Footage"));
    EXPECT_EQ(root.style, TreeRowContent::Style::root);
    const TreeRowContent day = rig.model.rowFacts().content(rig.row(QStringLiteral("f:2024-05-01")));
    EXPECT_EQ(day.help, QStringLiteral("2024-05-01 is already in Footage"));
    EXPECT_EQ(day.symbol, QStringLiteral("folder.fill"));
    // The plan names MOV as its type folder, so that folder is not matched against the template.
    // The date keeps level 0 although the path has two folders and the template one level, and MOV
    // has no level.
    EXPECT_EQ(day.level, 0);
    EXPECT_EQ(day.description, QStringLiteral("Date"));
    const TreeRowContent mov = rig.model.rowFacts().content(rig.row(QStringLiteral("f:2024-05-01/MOV")));
    EXPECT_EQ(mov.detail, QStringLiteral("1 file"));
    EXPECT_EQ(mov.help, QStringLiteral("Every .MOV file goes in here"));
    EXPECT_EQ(mov.symbol, QStringLiteral("folder"));
    EXPECT_EQ(mov.level, std::nullopt);

    rig.disk.remove(QStringLiteral("2024-05-01"));
    // Two different keys are needed: the first is only remembered, the second makes the model
    // notice that the folder is gone.
    rig.model.setRefreshKey(QStringLiteral("1"));
    rig.model.setRefreshKey(QStringLiteral("2"));
    EXPECT_EQ(rig.model.rowFacts().content(rig.row(QStringLiteral("f:2024-05-01"))).help,
              QStringLiteral("Orvel creates 2024-05-01"));
}

TEST(LayoutContent, ProxyFolderAndFileRows)
{
    Rig rig({planned(QStringLiteral("D"), QStringLiteral("A.MOV")),
             planned(QStringLiteral("D/Proxies"), QStringLiteral("A_proxy.MP4"), FileRole::proxy),
             planned(QStringLiteral("D/Proxies"), QStringLiteral("B_proxy.MP4"), FileRole::proxy),
             planned(QStringLiteral("D/Proxies"), QStringLiteral("C_proxy.MP4"), FileRole::proxy)},
            QStringLiteral("{date}"));
    rig.model.expandAll();
    // The three proxies sit in a closed group even after everything is expanded, so it has to be
    // opened before a single file row can be found.
    rig.model.toggle(rig.row(QStringLiteral("n:D/Proxies")), false);
    EXPECT_EQ(rig.model.rowFacts().content(rig.row(QStringLiteral("f:D/Proxies"))).detail, QStringLiteral("3 proxies"));
    const TreeRowContent proxy = rig.model.rowFacts().content(rig.row(QStringLiteral("file:B_proxy.MP4")));
    EXPECT_EQ(proxy.style, TreeRowContent::Style::sidecar);
    EXPECT_EQ(proxy.help, QStringLiteral("From B_proxy.MP4"));
}

TEST(LayoutContent, SegmentsRenderForTheFirstFileOrShowLabels)
{
    Rig rig({planned(QStringLiteral("Project_x"), QStringLiteral("A.MOV"))}, QStringLiteral("{project}_{camera}"));
    // One planned level whose rendered name is the level: its items render for the sample file.
    const TreeRowContent content = rig.model.rowFacts().content(rig.row(QStringLiteral("f:Project_x")));
    ASSERT_EQ(content.segments.size(), 2);
    EXPECT_EQ(content.segments[0].text, QStringLiteral("Project"));
    EXPECT_FALSE(content.segments[0].isPlaceholder);
    // The payload names level 0 and item 0 of the template, so dragging this piece refers to the
    // template and not to the rendered text.
    EXPECT_EQ(content.segments[0].payload, FolderTemplateEditor::Payload::ofItem(0, 0));
    EXPECT_EQ(content.segments[0].separatorAfter, QStringLiteral("_"));
    // A separator belongs to the piece before it, so the last piece has none.
    EXPECT_EQ(content.segments[1].separatorAfter, std::nullopt);
    EXPECT_EQ(content.separator, QStringLiteral("_"));

    // Quick dump keeps the left-out piece in the row and marks it, so there are still two
    // segments.
    rig.settings.setQuickDump(true);
    const TreeRowContent dump = rig.model.rowFacts().content(rig.row(QStringLiteral("f:Project_x")));
    ASSERT_EQ(dump.segments.size(), 2);
    EXPECT_TRUE(dump.segments[0].isLeftOut);
    EXPECT_EQ(dump.segments[0].text, QStringLiteral("Project"));

    rig.model.setEditable(false);
    // Quick dump is switched off again so that only the lock can explain the missing segments. The
    // level numbers stay, because they come from the plan and the template.
    rig.settings.setQuickDump(false);
    const TreeRowContent locked = rig.model.rowFacts().content(rig.row(QStringLiteral("f:Project_x")));
    EXPECT_TRUE(locked.segments.isEmpty());
    EXPECT_EQ(locked.level, 0);
    EXPECT_EQ(locked.editingLevel, 0);
}

TEST(LayoutExpansion, ToggleRecursiveAndAll)
{
    Rig rig({planned(QStringLiteral("A/B"), QStringLiteral("1.MOV")), planned(QStringLiteral("C/D"), QStringLiteral("2.MOV"))},
            QStringLiteral("{date}/{camera}"));
    rig.disk.insert(QStringLiteral("C"), {QStringLiteral("Old")});
    rig.disk.insert(QStringLiteral("C/Old"), {QStringLiteral("Deeper")});
    rig.disk.insert(QStringLiteral("C/Old/Deeper"), {});
    // Toggling a row without a disclosure only writes its key.
    rig.model.toggle(rig.row(QStringLiteral("file:1.MOV")), true);
    EXPECT_EQ(rig.model.expansion().value(QStringLiteral("file:1.MOV")), true);

    // With true the toggle reaches everything below C, both the planned D and the folders known
    // only from the disk.
    rig.model.toggle(rig.row(QStringLiteral("f:C")), true);
    EXPECT_EQ(rig.model.expansion().value(QStringLiteral("f:C/D")), true);
    // The key for the other folders is written even though Old alone is too few to fold. No "o:C"
    // row appears, which is why Deeper sits at depth 3 and not 4.
    EXPECT_EQ(rig.model.expansion().value(QStringLiteral("o:C")), true);
    EXPECT_EQ(rig.model.expansion().value(QStringLiteral("f:C/Old")), true);
    EXPECT_EQ(rig.model.expansion().value(QStringLiteral("f:C/Old/Deeper")), true);
    EXPECT_TRUE(rig.ids().contains(QStringLiteral("f:C/Old/Deeper@3")));

    rig.model.collapseAll();
    // The root stays open, so its direct children remain visible.
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("f:@0"), QStringLiteral("f:A@1"), QStringLiteral("f:C@1")}));
    rig.model.expandAll();
    EXPECT_TRUE(rig.ids().contains(QStringLiteral("f:A/B@2")));
    EXPECT_TRUE(rig.ids().contains(QStringLiteral("f:C/Old/Deeper@3")));
}

TEST(LayoutEdits, DropAndEditTable)
{
    struct Case
    {
        const char *what;
        QString rowID;
        FolderTemplateEditor::Payload payload;
        TreeDropPlace place;
        QString expected; // empty: refused with the beep, template untouched
    };
    const QString start = QStringLiteral("{year}/{month}/{day}/{camera}");
    // Levels count from 0, and a drop goes to a slot between them: the upper half of level 3 is
    // slot 3, the lower half of level 1 is slot 2. Level 2 already lies between slots 2 and 3, so
    // both moves change nothing and are refused. Level 0 dropped below level 2 goes to slot 3 and
    // ends up after the day. The root stands for the first slot and a file row for the last,
    // whichever half is hit.
    const QList<Case> cases{
        {"level 2 on the upper half of level 3", QStringLiteral("f:2024/05/01/Cam"),
         FolderTemplateEditor::Payload::ofLevel(2), TreeDropPlace::onAbove(), QString()},
        {"level 2 on the lower half of level 1", QStringLiteral("f:2024/05"), FolderTemplateEditor::Payload::ofLevel(2),
         TreeDropPlace::onBelow(), QString()},
        {"level 0 below level 2", QStringLiteral("f:2024/05/01"), FolderTemplateEditor::Payload::ofLevel(0),
         TreeDropPlace::onBelow(), QStringLiteral("{month}/{day}/{year}/{camera}")},
        {"a token on the root", QStringLiteral("f:"), FolderTemplateEditor::Payload::ofToken(TemplateToken::card),
         TreeDropPlace::onBelow(), QStringLiteral("{card}/{year}/{month}/{day}/{camera}")},
        {"a token on a file row", QStringLiteral("file:A001.MOV"),
         FolderTemplateEditor::Payload::ofToken(TemplateToken::card), TreeDropPlace::onAbove(),
         QStringLiteral("{year}/{month}/{day}/{camera}/{card}")},
        {"a token inline after the first piece", QStringLiteral("f:2024/05/01/Cam"),
         FolderTemplateEditor::Payload::ofToken(TemplateToken::card), TreeDropPlace::inlineAtSlot(1),
         QStringLiteral("{year}/{month}/{day}/{camera}_{card}")},
        {"an invalid template (seq in a folder)", QStringLiteral("f:"),
         FolderTemplateEditor::Payload::ofToken(TemplateToken::seq), TreeDropPlace::onAbove(), QString()},
    };
    for (const Case &c : cases) {
        // A fresh rig for each case keeps an earlier edit or refusal from leaking into the next
        // one.
        Rig rig({planned(QStringLiteral("2024/05/01/Cam"), QStringLiteral("A001.MOV"))}, start);
        rig.model.perform(rig.row(c.rowID), c.payload, c.place);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(rig.settings.folderTemplate(), start) << c.what;
            EXPECT_EQ(rig.feedback.refusals, 1) << c.what;
        } else {
            EXPECT_EQ(rig.settings.folderTemplate(), c.expected) << c.what;
            EXPECT_EQ(rig.feedback.refusals, 0) << c.what;
        }
    }
}

TEST(LayoutEdits, GhostOthersAndLockedPanel)
{
    Rig rig({planned(QStringLiteral("2024"), QStringLiteral("A001.MOV"))}, QStringLiteral("{project}/{year}"));
    rig.settings.setQuickDump(true);
    rig.disk.insert(QString(), {QStringLiteral("Old")});
    const auto ghost = TemplateDrop::rule(rig.row(QStringLiteral("g:0")), rig.settings.folderTemplate());
    ASSERT_TRUE(ghost.has_value());
    // Above the ghost means the slot before level 0. A drop inside it does not join the level but
    // goes to the slot after it, slot 1.
    EXPECT_EQ((*ghost)(TreeDropPlace::onAbove()), TemplateDrop::toSlot(0));
    EXPECT_EQ((*ghost)(TreeDropPlace::inlineAtSlot(0)), TemplateDrop::toSlot(1));
    // A folder known only from the disk has no level in the template, so there is no rule for
    // dropping on it.
    EXPECT_FALSE(TemplateDrop::rule(rig.row(QStringLiteral("f:Old")), rig.settings.folderTemplate()).has_value());
    EXPECT_FALSE(rig.model.acceptsTemplateDrops(rig.row(QStringLiteral("f:Old"))));

    rig.model.setEditable(false);
    // While the panel is locked an edit is ignored silently: the template stays and no refusal is
    // counted.
    rig.model.removeLevel(0);
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{project}/{year}"));
    EXPECT_EQ(rig.feedback.refusals, 0);
    rig.model.setEditable(true);
    // The level {project} has a single piece, so there is no separator to change, and the edit is
    // refused.
    rig.model.setSeparator(0, QStringLiteral("-"));
    EXPECT_EQ(rig.feedback.refusals, 1);
    rig.model.removeLevel(0);
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{year}"));
}

TEST(LayoutPanel, AccessibilityLabelAndLegend)
{
    Rig rig({planned(QStringLiteral("2024-05-01/MOV"), QStringLiteral("A001.MOV"), FileRole::main, QStringLiteral("MOV"))},
            QStringLiteral("{date}"));
    // The label follows the chain from the root's own name down to the file.
    EXPECT_EQ(rig.model.accessibilityLabel(), QStringLiteral("Files are saved like Footage, then 2024-05-01, then MOV, then A001.MOV"));
    // Building these rows also caches the empty root listing, so the folder added next stays
    // unseen until the refresh key changes from one value to another.
    EXPECT_FALSE(rig.model.showsExistingFolders(rig.model.rows()));
    rig.disk.insert(QString(), {QStringLiteral("Archive")});
    rig.model.setRefreshKey(QStringLiteral("1"));
    rig.model.setRefreshKey(QStringLiteral("2"));
    EXPECT_TRUE(rig.model.showsExistingFolders(rig.model.rows()));
}
