/*
 * Drives the folder layout panel and its token palette offscreen and checks the rows shown, the
 * folder template and the feedback counts. A rig builds settings, model and view over a disk held
 * in a map; a test changes plan, disk or template, lets the rig settle and reads the outcome.
 * Drags are synthetic Qt events sent straight to a row, while the drop target they set lives in
 * the model, shared by the rows. The animation tests attach a frozen clock and step it by hand, so
 * values can be read at exact moments with and without reduced motion.
 */
#include "PlanSamples.h"

#include "stores/AppSettings.h"
#include "ui/destination/EditFeedback.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/FolderLayoutView.h"
#include "ui/destination/SegmentView.h"
#include "ui/destination/TokenChip.h"
#include "ui/destination/TokenPalette.h"
#include "ui/destination/TreeDropMarks.h"
#include "ui/destination/TreeRowView.h"
#include "ui/destination/TreeTag.h"
#include "ui/theme/MotionEffect.h"
#include "ui/theme/Snapshot.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// The layout panel on a destination whose disk the test describes, shown offscreen.
struct PanelRig
{
    // The order of the members matters: the model is built from the settings and the feedback, and
    // the view from the model. C++ destroys them in reverse, so the view goes before the model it
    // shows.
    AppSettings settings{nullptr};
    CountingFeedback feedback;
    FolderLayoutModel model{settings, feedback};
    // Keys are paths relative to the root, such as "2024/05", and values are the names inside that
    // folder. The empty key is the root itself. A folder without a key does not exist, except for
    // the root.
    QHash<QString, QStringList> disk;
    QStringList usedFolders;
    std::unique_ptr<FolderLayoutView> view;

    // The model gets its template, root, lister, plan and editable flag before the view is made,
    // so the first rows already come from the complete state. Two lambdas capture `this`, so a rig
    // has to stay where it was constructed.
    PanelRig(const QList<PlannedFile> &plan, const QString &folderTemplate, bool editable = true)
    {
        settings.setFolderTemplate(folderTemplate);
        model.setRoot(QStringLiteral("/dest/Footage"));
        model.setLister([this](const QString &folder) -> std::optional<QStringList> {
            // Turns an absolute path into a key of the disk map: "/dest/Footage/2024/05" becomes
            // "2024/05", and the root becomes the empty string.
            const QString relative = folder == QStringLiteral("/dest/Footage")
                                         ? QString()
                                         : folder.mid(QStringLiteral("/dest/Footage/").size());
            // The root exists even when the map has no entry for it, and then lists as empty. This
            // is how a test starts with nothing on disk.
            if (relative.isEmpty() || disk.contains(relative))
                return disk.value(relative);
            // No value means that the folder is not there, which differs from an empty list, a
            // folder that exists with nothing in it.
            return std::nullopt;
        });
        model.setPlan(plan);
        model.setEditable(editable);
        view = std::make_unique<FolderLayoutView>(
            model,
            [this](const QString &path) {
                // Records the folder and reports success, so a test can tell which path the panel
                // handed over.
                usedFolders.append(path);
                return true;
            },
            feedback);
        view->resize(360, 500);
        view->show();
        settle();
    }

    // Brings the view up to date with the model without waiting for a timer. Events are processed
    // on both sides of the rebuild, so that work queued before it and work queued by it are both
    // done.
    void settle()
    {
        QCoreApplication::processEvents();
        view->rebuildNow();
        QCoreApplication::processEvents();
        // Widgets given to deleteLater() are freed here. processEvents() called outside a running
        // event loop leaves such deletions pending, so without this line removed rows would linger
        // and the checks for deleted widgets would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TreeRowView *row(const QString &id) const
    {
        // A missing row is reported as a failure but null is still returned, since EXPECT_NE does
        // not stop the test. Callers that go on to use the row should assert on it first.
        TreeRowView *found = view->rowView(id);
        EXPECT_NE(found, nullptr) << id.toStdString();
        return found;
    }
};

// What a row answered at each stage of one drag. The defaults describe a drag that was refused
// from the start.
struct DragResult
{
    bool entered = false;
    Qt::DropAction action = Qt::IgnoreAction;
    std::optional<TreeDropTarget> target; // after the move
    bool dropped = false;
};

// Plays enter, move and drop on one row by sending the events directly, with no real pointer or
// platform drag. The events only point to `data`, so the caller keeps it alive and still owns it
// afterwards.
DragResult dragOnto(PanelRig &rig, TreeRowView *row, QPointF at, const QMimeData &data, bool drop = true)
{
    DragResult result;
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &enter);
    result.entered = enter.isAccepted();
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    // An event can carry a drop action even when nobody accepted it, so the action counts only if
    // the move was accepted; otherwise the result is IgnoreAction.
    result.action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    // Read between the move and the drop, because a drop clears the target in the model and it
    // would be too late afterwards.
    result.target = rig.model.dropTarget();
    // Qt sends no drop to a widget that refused the drag on entering, and the helper keeps to
    // that. For a refused drag `dropped` therefore stays false without the row having been asked.
    if (drop && result.entered) {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
        result.dropped = event.isAccepted();
    }
    return result;
}

// The caller owns the returned object; the tests wrap it in a unique_ptr that outlives the events
// using it.
QMimeData *text(const QString &value)
{
    auto *data = new QMimeData;
    data->setText(value);
    return data;
}

// Level numbers in payloads count from 0 along this template: year is 0, month 1, day 2 and camera
// 3.
const QString levels = QStringLiteral("{year}/{month}/{day}/{camera}");
QList<PlannedFile> dayPlan()
{
    // One file four folders deep, one folder for each level of the template above. Folder rows get
    // ids made of "f:" and the path, as in "f:2024/05"; plain "f:" is the root, and a file's id is
    // "file:" and its name.
    return {planned(QStringLiteral("2024/05/01/Cam"), QStringLiteral("A001.MOV"))};
}

} // namespace

TEST(FolderLayoutView, TemplateDropsOnRowsTable)
{
    struct Case
    {
        const char *what;
        QString rowID;
        QString payload;
        bool upperHalf;
        QString expected; // empty: refused with the beep
    };
    // Taking day out and putting it back above camera gives the template it started from, so the
    // first case is refused. In the second, year leaves the front and lands below day, giving
    // month, day, year, camera. A token dropped on the root becomes the first level, and one
    // dropped on the file becomes the last.
    const QList<Case> cases{
        {"level 2 on the upper half of level 3", QStringLiteral("f:2024/05/01/Cam"), QStringLiteral("orvel-level:2"),
         true, QString()},
        {"level 0 on the lower half of level 2", QStringLiteral("f:2024/05/01"), QStringLiteral("orvel-level:0"),
         false, QStringLiteral("{month}/{day}/{year}/{camera}")},
        {"a token on the root", QStringLiteral("f:"), QStringLiteral("orvel-token:card"), false,
         QStringLiteral("{card}/{year}/{month}/{day}/{camera}")},
        {"a token on the file", QStringLiteral("file:A001.MOV"), QStringLiteral("orvel-token:type"), true,
         QStringLiteral("{year}/{month}/{day}/{camera}/{type}")},
    };
    for (const Case &c : cases) {
        // A new rig for each case, so a template changed by one drop or a refusal counted for it
        // cannot leak into the next.
        PanelRig rig(dayPlan(), levels);
        TreeRowView *row = rig.row(c.rowID);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<QMimeData> data(text(c.payload));
        // Ten pixels from the trailing edge keeps the point away from the folder's name, so the
        // drop means a new level and not a piece joined to the name. One pixel from the top or
        // bottom edge picks the half.
        const QPointF at(row->width() - 10, c.upperHalf ? 1 : row->height() - 1);
        const DragResult result = dragOnto(rig, row, at, *data);
        EXPECT_TRUE(result.entered) << c.what;
        // A drag from outside Orvel (a synthetic event has no source) is a copy, never a move.
        EXPECT_EQ(result.action, Qt::CopyAction) << c.what;
        ASSERT_TRUE(result.target.has_value()) << c.what;
        EXPECT_EQ(result.target->row, c.rowID) << c.what;
        // Holds for the refused case too: a drop that would change nothing is still accepted as an
        // event, and the refusal shows only in the feedback count and the unchanged template.
        EXPECT_TRUE(result.dropped) << c.what;
        EXPECT_EQ(rig.model.dropTarget(), std::nullopt) << c.what;
        if (c.expected.isEmpty()) {
            EXPECT_EQ(rig.settings.folderTemplate(), levels) << c.what;
            EXPECT_EQ(rig.feedback.refusals, 1) << c.what;
        } else {
            EXPECT_EQ(rig.settings.folderTemplate(), c.expected) << c.what;
            EXPECT_EQ(rig.feedback.refusals, 0) << c.what;
        }
    }
}

TEST(FolderLayoutView, ForeignTextIsNeverAcceptedAsAMove)
{
    PanelRig rig(dayPlan(), levels);
    TreeRowView *row = rig.row(QStringLiteral("f:2024/05"));
    // Besides plain text these are near misses: a trailing space, another prefix and a capital
    // letter in the token name. A payload has to match exactly, and anything else is treated as
    // foreign text.
    for (const QString &foreign : {QStringLiteral("Holiday notes"), QStringLiteral("orvel-level:1 "),
                                   QStringLiteral("orvel-item:0:x:1"), QStringLiteral("orvel-token:Camera")}) {
        std::unique_ptr<QMimeData> data(text(foreign));
        const DragResult result = dragOnto(rig, row, QPointF(20, 2), *data);
        EXPECT_FALSE(result.entered) << foreign.toStdString();
        EXPECT_EQ(result.action, Qt::IgnoreAction) << foreign.toStdString();
        EXPECT_EQ(result.target, std::nullopt) << foreign.toStdString();
    }
    // Even a drop that arrives without a drag before it takes nothing.
    std::unique_ptr<QMimeData> data(text(QStringLiteral("Holiday notes")));
    // Sent by hand because dragOnto skips the drop once the enter is refused, which would leave
    // the row's own check on dropping untested. MoveAction matters: accepting it could make the
    // source delete the text it dragged.
    QDropEvent drop(QPointF(20, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(rig.settings.folderTemplate(), levels);
    // Foreign text is ignored silently, with neither a refusal nor a take. That differs from a
    // valid payload whose drop changes nothing, which counts as a refusal.
    EXPECT_EQ(rig.feedback.refusals + rig.feedback.takes, 0);
}

TEST(FolderLayoutView, FoldersDropOnAnyRowAndALockedPanelTakesOnlyFolders)
{
    PanelRig rig(dayPlan(), levels, false);
    TreeRowView *row = rig.row(QStringLiteral("f:2024"));
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(QStringLiteral("/srv/New Footage"))});
    // The data carries both a folder URL and a valid level payload. The folder has to win, because
    // the locked panel would turn the payload away.
    folder.setText(QStringLiteral("orvel-level:0"));
    const DragResult taken = dragOnto(rig, row, QPointF(20, 2), folder);
    EXPECT_TRUE(taken.entered);
    EXPECT_EQ(taken.action, Qt::CopyAction);
    // A dropped folder is taken by the panel as a whole, so no place in the tree is marked for it
    // even though a row received the events.
    EXPECT_EQ(taken.target, std::nullopt);
    EXPECT_EQ(rig.usedFolders, QStringList{QStringLiteral("/srv/New Footage")});
    EXPECT_EQ(rig.feedback.takes, 1);

    std::unique_ptr<QMimeData> payload(text(QStringLiteral("orvel-level:0")));
    EXPECT_FALSE(dragOnto(rig, row, QPointF(20, 2), *payload).entered);
    EXPECT_FALSE(rig.view->paletteShown());
    EXPECT_FALSE(rig.view->hintShown());

    QMimeData remote;
    // Not a file URL, so it has no local path to use as a folder, and the row refuses the drag.
    remote.setUrls({QUrl(QStringLiteral("smb://server/share"))});
    EXPECT_FALSE(dragOnto(rig, row, QPointF(20, 2), remote).entered);
}

TEST(FolderLayoutView, ATokenDroppedBetweenPiecesJoinsTheLevel)
{
    PanelRig rig({planned(QStringLiteral("Project_Camera"), QStringLiteral("A001.MOV"))},
                 QStringLiteral("{project}_{camera}"));
    TreeRowView *row = rig.row(QStringLiteral("f:Project_Camera"));
    // The one folder level is made of two tokens, so its name is shown as two separate pieces with
    // a place to drop before, between and after them.
    ASSERT_EQ(row->segmentViews().size(), 2);
    const QList<QRectF> frames = row->segmentFrames();
    ASSERT_EQ(frames.size(), 2);
    // Two pieces have three slots: 0 before the first, 1 between them and 2 after the last. If the
    // first piece ended at 100 and the second began at 106, the marker of slot 1 would start at
    // (100 + 106) / 2 - 1 = 102.
    EXPECT_EQ(row->inlineMarker(0).left(), frames[0].left() - 1.5 - 1);
    EXPECT_EQ(row->inlineMarker(2).left(), frames[1].right() + 1.5 - 1);
    EXPECT_EQ(row->inlineMarker(1).left(), (frames[0].right() + frames[1].left()) / 2 - 1);
    std::unique_ptr<QMimeData> data(text(QStringLiteral("orvel-token:card")));
    // One pixel inside the left edge of the second piece and at half its height, which resolves to
    // slot 1, the gap before that piece. The new token then joins the level with an underscore on
    // both sides.
    const QPointF between(frames[1].left() + 1, frames[1].center().y());
    ASSERT_GT(row->height(), 12);
    const DragResult result = dragOnto(rig, row, between, *data);
    ASSERT_TRUE(result.target.has_value());
    EXPECT_EQ(result.target->place, TreeDropPlace::inlineAtSlot(1));
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{project}_{card}_{camera}"));
}

TEST(FolderLayoutView, LegendFollowsWhatIsOnDisk)
{
    PanelRig rig(dayPlan(), levels);
    EXPECT_FALSE(rig.view->legendShown());
    // Gives "2024" a listing, so that folder now exists. The root's own list stays empty, and
    // "2024/05" still has no entry of its own.
    rig.disk.insert(QStringLiteral("2024"), {QStringLiteral("05")});
    // The model gets no signal when the map changes; changing the refresh key is how the test has
    // it look at the disk again.
    rig.model.setRefreshKey(QStringLiteral("a"));
    rig.model.setRefreshKey(QStringLiteral("b"));
    rig.settle();
    EXPECT_TRUE(rig.view->legendShown());
    rig.model.toggle(rig.model.rows().at(0), false); // the root closes: nothing existing is shown
    rig.settle();
    EXPECT_FALSE(rig.view->legendShown());
}

TEST(FolderLayoutView, GhostRowsShowTheQuickDumpTag)
{
    // The plan puts the file straight into "2024" although the template starts with the project,
    // as quick dump would. The level left out still gets a row, with the id "g:0" for level 0.
    PanelRig rig({planned(QStringLiteral("2024"), QStringLiteral("A001.MOV"))}, QStringLiteral("{project}/{year}"));
    rig.settings.setQuickDump(true);
    rig.settle();
    TreeRowView *ghost = rig.row(QStringLiteral("g:0"));
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->findChild<TreeTag *>(), nullptr);
    EXPECT_EQ(ghost->findChild<TreeTag *>()->text(), QStringLiteral("Quick dump"));
    // The ghost stands for a folder that will not be created, so no token can be combined with its
    // name.
    EXPECT_FALSE(ghost->allowsInlineDrops());
    EXPECT_EQ(ghost->helpText(), QStringLiteral("Quick dump leaves this folder out"));
    EXPECT_EQ(ghost->accessibleLabel(), QStringLiteral("Project folder, left out by quick dump"));
}

TEST(FolderLayoutView, RowTextsAreEscapedInTooltips)
{
    // The folder name holds both markup and a ready-made entity, so escaping too little and
    // escaping only the angle brackets would each show up.
    PanelRig rig({planned(QStringLiteral("<img src=x>&amp;"), QStringLiteral("A001.MOV"))}, QStringLiteral("{camera}"),
                 false);
    TreeRowView *row = rig.row(QStringLiteral("f:<img src=x>&amp;"));
    ASSERT_NE(row, nullptr);
    // Qt renders a tooltip that looks like HTML as rich text, so the name has to be escaped there.
    // Its "&amp;" turns into "&amp;amp;", which displays as the original characters. The
    // accessible label below is plain text and keeps the name as it is.
    EXPECT_TRUE(row->toolTip().contains(QStringLiteral("Orvel creates &lt;img src=x&gt;&amp;amp;")));
    EXPECT_EQ(row->accessibleLabel(), QStringLiteral("Folder <img src=x>&amp;, will be created"));
    const QLabel *title = row->findChild<QLabel *>(QStringLiteral("rowTitle"));
    ASSERT_NE(title, nullptr);
    // A QLabel left on automatic detection could read the name as HTML; plain text shows it
    // literally without escaping.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

TEST(TokenPalette, ChipsClickDragAndTooltip)
{
    PanelRig rig(dayPlan(), QStringLiteral("{date}"));
    TokenPalette *palette = rig.view->findChild<TokenPalette *>();
    ASSERT_NE(palette, nullptr);
    QStringList texts;
    for (TokenChip *chip : palette->chips())
        texts.append(chip->text());
    // The order matters to the rest of the test, which picks chips by index: 0 is Date, 4 Year, 6
    // Day and 7 Card.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Date"), QStringLiteral("Project"), QStringLiteral("Camera"),
                                  QStringLiteral("Type"), QStringLiteral("Year"), QStringLiteral("Month"),
                                  QStringLiteral("Day"), QStringLiteral("Card")}));
    TokenChip *date = palette->chips().at(0);
    QTest::mouseClick(date, Qt::LeftButton);
    // A click appends a level even when the template already has that token; repeats are allowed.
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{date}/{date}"));
    EXPECT_EQ(palette->chips().at(4)->dragText(), QStringLiteral("orvel-token:year"));
    EXPECT_EQ(palette->chips().at(6)->toolTip(),
              QStringLiteral("<p style='white-space:pre-wrap'>Day (25). Drag between folders for a new level, or onto "
                             "the side of a folder\u2019s name to combine them. Click to add it as the last "
                             "folder.</p>"));
    EXPECT_EQ(palette->chips().at(0)->accessibleName(), QStringLiteral("Add Date folder level"));
    EXPECT_EQ(date->fillOpacity(), 0.08);

    // With this file template in place, a click on a valid chip is refused as well: the folder
    // template stays as it was and one refusal is counted.
    rig.settings.setFileTemplate(QStringLiteral("{nope}"));
    QTest::mouseClick(palette->chips().at(7), Qt::LeftButton);
    EXPECT_EQ(rig.settings.folderTemplate(), QStringLiteral("{date}/{date}"));
    EXPECT_EQ(rig.feedback.refusals, 1);
}

TEST(FolderLayoutView, TheSharedDropTargetFollowsThePointer)
{
    PanelRig rig(dayPlan(), levels);
    TreeRowView *a = rig.row(QStringLiteral("f:2024"));
    TreeRowView *b = rig.row(QStringLiteral("f:2024/05"));
    QSignalSpy moved(&rig.model, &FolderLayoutModel::dropTargetChanged);
    std::unique_ptr<QMimeData> data(text(QStringLiteral("orvel-token:card")));
    const QPoint top(a->width() - 10, 1);
    QDragEnterEvent enterA(top, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a, &enterA);
    for (int i = 0; i < 3; ++i) { // the same place again and again: written once
        QDragMoveEvent move(top, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(a, &move);
    }
    // The enter and the three moves name the same place, so the signal comes once. A signal for
    // each move would make the listeners update again with nothing changed.
    EXPECT_EQ(moved.count(), 1);
    // No leave event is sent to the first row. Entering the second row is enough to move the
    // target, as there is a single one in the model.
    QDragEnterEvent enterB(top, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &enterB);
    ASSERT_TRUE(rig.model.dropTarget().has_value());
    EXPECT_EQ(rig.model.dropTarget()->row, QStringLiteral("f:2024/05"));
    QDragLeaveEvent leaveB;
    QApplication::sendEvent(b, &leaveB);
    EXPECT_EQ(rig.model.dropTarget(), std::nullopt);
}

// A new plan that renames one folder replaces that folder's row only; the tree reads in order either way, and rows
// that go are gone.
TEST(FolderLayoutView, ANewPlanReplacesOnlyTheRowsThatChanged)
{
    PanelRig rig(dayPlan(), levels);
    // Ids in the order the view holds its row widgets, to be compared with the model's order. A
    // row inserted at the wrong place would show up here even if the set of rows were right.
    const auto ids = [&rig] {
        QStringList shown;
        for (TreeRowView *view : rig.view->rowViews())
            shown.append(view->row().id);
        return shown;
    };
    const auto modelIds = [&rig] {
        QStringList rows;
        for (const TreeRow &row : rig.model.rows())
            rows.append(row.id);
        return rows;
    };
    ASSERT_EQ(ids(), modelIds());
    TreeRowView *year = rig.row(QStringLiteral("f:2024"));
    TreeRowView *day = rig.row(QStringLiteral("f:2024/05/01"));
    // A QPointer turns null when its widget is deleted, so the test can later tell a deleted row
    // from one that was merely hidden. The two raw pointers above are for rows expected to
    // survive, and are compared by address.
    QPointer<TreeRowView> camera = rig.row(QStringLiteral("f:2024/05/01/Cam"));
    auto *scroll = rig.view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    const int fitted = scroll->maximumHeight();

    rig.model.setPlan({planned(QStringLiteral("2024/05/01/CamB"), QStringLiteral("A001.MOV"))});
    rig.view->rebuildNow(); // before any later turn of the loop: the tree is fitted to every row at once
    // One folder takes the place of another, so the number of rows and the fitted height stay the
    // same. A new row left out of the fitting would change it.
    EXPECT_EQ(scroll->maximumHeight(), fitted);
    rig.settle();
    EXPECT_EQ(ids(), modelIds());
    EXPECT_EQ(rig.row(QStringLiteral("f:2024")), year);
    EXPECT_EQ(rig.row(QStringLiteral("f:2024/05/01")), day);
    EXPECT_TRUE(camera.isNull());
    TreeRowView *renamed = rig.row(QStringLiteral("f:2024/05/01/CamB"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_TRUE(renamed->isVisible());
    EXPECT_EQ(renamed->font(), rig.view->font()) << "a row added later takes the tree's font";
    // Rows are siblings in the tree. A row nested inside another would move and fade along with
    // it.
    EXPECT_EQ(renamed->findChildren<TreeRowView *>().size(), 0);

    rig.model.toggle(rig.model.rows().at(0), false);
    rig.settle();
    EXPECT_EQ(ids(), modelIds());
    EXPECT_EQ(rig.view->rowViews().size(), 1);
    // Searching all child widgets, not just the view's own list, also catches a removed row that
    // was dropped from the list but never deleted.
    EXPECT_EQ(rig.view->findChildren<TreeRowView *>().size(), 1);
}

namespace {

// Runs the frozen clock for exactly `seconds`, at 60 frames a second and a last shorter frame.
void runFor(FrozenTheme &theme, double seconds)
{
    // The small addition keeps a product that falls a hair below a whole number from losing a
    // frame. For 0.07 seconds this gives 4 frames, and the remaining 0.0033 seconds follow as one
    // short step.
    const int frames = int(seconds * 60.0 + 1e-9);
    for (int i = 0; i < frames; ++i)
        theme.step(1.0 / 60.0);
    if (const double rest = seconds - frames / 60.0; rest > 1e-9)
        theme.step(rest);
}

} // namespace

// A change to the tree animates: rows it brings fade in, rows that stay slide from where they were to their new
// places and rows it removes fade out where they were, the tree shrinking with them. Folders opening or closing do it
// over 0.18 seconds, easing out; a new folder template on a spring that settles within half a second. Rows that keep
// their place stay as they are. With reduced motion the tree is simply as the change leaves it.
TEST(FolderLayoutView, NewRowsFadeInAfterAChangeUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        PanelRig rig(dayPlan(), levels);
        rig.disk.insert(QString(), {QStringLiteral("Archive")}); // listed below the planned folders
        rig.model.setRefreshKey(QStringLiteral("a"));
        rig.model.setRefreshKey(QStringLiteral("b"));
        theme.attach(*rig.view);
        // Starts from closed folders, so that the first change has rows to bring in. The Archive
        // row stays visible below them and serves as the row that moves in every change.
        rig.model.collapseAll();
        rig.settle();
        ASSERT_EQ(rig.view->rowView(QStringLiteral("f:2024/05/01/Cam")), nullptr);
        const QString archive = rig.model.rows().last().id;

        struct Change
        {
            const char *what;
            std::function<void()> make;
            QString newRow;    // a row it brings; none: it brings none
            QString movingRow; // a row that stays and moves
            int sign;          // where the moving row goes: 1 down, -1 up
            bool removes;      // some rows go
            double half, whole; // seconds
        };
        // The changes run in this order on one rig, each starting from the tree the one before
        // left behind. Opening pushes Archive down; the shorter template and the final closing
        // pull it back up.
        const Change changes[] = {
            {"every folder opens", [&rig] { rig.model.expandAll(); }, QStringLiteral("f:2024/05/01/Cam"), archive, 1,
             false, 0.09, 0.18},
            {"the folder template changes",
             [&rig] {
                 // Template and plan change together before the view rebuilds, so it sees one
                 // change from the old tree to the new one.
                 rig.settings.setFolderTemplate(QStringLiteral("{year}/{camera}"));
                 rig.model.setPlan({planned(QStringLiteral("2024/CamB"), QStringLiteral("A001.MOV"))});
             },
             QStringLiteral("f:2024/CamB"), archive, -1, true, 0.1, 0.5},
            {"every folder closes", [&rig] { rig.model.collapseAll(); }, QString(), archive, -1, true, 0.09, 0.18},
        };
        // A leaving row is a Snapshot, a picture with its own opacity, while a live row is faded
        // by a MotionEffect. A row without that effect is at rest: fully opaque, and at offset 0
        // in the function below.
        const auto opacityOf = [](const QWidget *row) {
            if (const auto *picture = qobject_cast<const Snapshot *>(row))
                return picture->opacity();
            const auto *effect = qobject_cast<const MotionEffect *>(row->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        const auto offsetOf = [](const QWidget *row) {
            const auto *effect = qobject_cast<const MotionEffect *>(row->graphicsEffect());
            return effect ? effect->offset() : 0.0;
        };
        auto *scroll = rig.view->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        for (const Change &change : changes) {
            SCOPED_TRACE(change.what);
            const int heightBefore = scroll->maximumHeight();
            change.make();
            // Only the rebuild, with no settling and no step of the clock, so the checks that
            // follow see the first moment of the animation.
            rig.view->rebuildNow();
            const TreeRowView *fresh = change.newRow.isEmpty() ? nullptr : rig.row(change.newRow);
            const TreeRowView *moving = rig.row(change.movingRow);
            ASSERT_TRUE(moving && (fresh || change.newRow.isEmpty()));
            const QList<QWidget *> leaving = rig.view->leavingRows();
            // While rows are leaving, the tree keeps its old height, so the final height is not
            // known yet and 0 stands for "do not compare". Otherwise the height is already final
            // and is checked again at the end.
            const int heightAfter = rig.view->leavingRows().isEmpty() ? scroll->maximumHeight() : 0;
            EXPECT_EQ(opacityOf(rig.row(QStringLiteral("f:2024"))), 1.0) << "a row that was there fades";
            EXPECT_EQ(offsetOf(rig.row(QStringLiteral("f:2024"))), 0.0) << "a row that kept its place moves";
            const qreal start = offsetOf(moving);
            if (fresh) {
                EXPECT_EQ(opacityOf(fresh), reduced ? 1.0 : 0.0);
            }
            if (reduced) {
                EXPECT_EQ(start, 0.0);
                EXPECT_TRUE(leaving.isEmpty());
            } else {
                // The offset is measured from the new place. A row moving down by 60 starts at
                // -60, and with sign 1 the product is negative; a row moving up starts at a
                // positive offset with sign -1, so the product is negative again.
                EXPECT_EQ(start * change.sign < 0, true) << "it starts where it was: " << start;
                EXPECT_EQ(!leaving.isEmpty(), change.removes);
                for (const QWidget *picture : leaving)
                    EXPECT_EQ(opacityOf(picture), 1.0);
                if (change.removes) {
                    EXPECT_EQ(scroll->maximumHeight(), heightBefore) << "the tree shrank at once";
                }
            }
            runFor(theme, change.half);
            if (!reduced) {
                if (fresh) {
                    EXPECT_GT(opacityOf(fresh), 0.2);
                    EXPECT_LT(opacityOf(fresh), 1.0);
                }
                EXPECT_GT(std::abs(offsetOf(moving)), 0.0);
                // More than a fifth of the way has to be covered by now, yet the row must not have
                // arrived; the loose bound suits both the easing curve and the spring.
                EXPECT_LT(std::abs(offsetOf(moving)), std::abs(start) * 0.8);
                for (const QWidget *picture : rig.view->leavingRows()) {
                    EXPECT_GT(opacityOf(picture), 0.0);
                    EXPECT_LT(opacityOf(picture), 0.8);
                }
                if (change.removes) {
                    EXPECT_LT(scroll->maximumHeight(), heightBefore);
                }
            }
            // Completes the change's full time, for example 0.09 + 0.09 = 0.18 seconds. Everything
            // must then be exactly at rest, with no leaving picture left over.
            runFor(theme, change.whole - change.half);
            EXPECT_EQ(rig.view->arrival(), 1.0);
            if (fresh) {
                EXPECT_EQ(opacityOf(fresh), 1.0);
            }
            EXPECT_EQ(offsetOf(moving), 0.0);
            EXPECT_TRUE(rig.view->leavingRows().isEmpty());
            if (heightAfter > 0) {
                EXPECT_EQ(scroll->maximumHeight(), heightAfter);
            }
            // Finishes pending events and deletions, so that the next change starts from a clean
            // tree.
            rig.settle();
        }
    }
}

// A drag moving from one row to the next: the first row's drop mark fades out over 0.12 seconds while the next one's
// fades in, easing out. With reduced motion the marks come and go at once.
TEST(FolderLayoutView, DropMarksFadeInAndOutAsTheDragMovesFromRowToRow)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        PanelRig rig(dayPlan(), levels);
        theme.attach(*rig.view);
        rig.settle();
        TreeRowView *a = rig.row(QStringLiteral("f:2024"));
        TreeRowView *b = rig.row(QStringLiteral("f:2024/05"));
        ASSERT_TRUE(a && b);
        std::unique_ptr<QMimeData> data(text(QStringLiteral("orvel-token:card")));
        const QPoint top(a->width() - 10, 1);

        QDragEnterEvent enterA(top, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(a, &enterA);
        ASSERT_TRUE(rig.model.dropTarget().has_value());
        // The clock has not moved since the drag entered, so the fade is still at its very start;
        // with reduced motion there is no fade to wait for.
        EXPECT_EQ(a->dropMarks().opacity(), reduced ? 1.0 : 0.0);
        runFor(theme, 0.12);
        EXPECT_EQ(a->dropMarks().opacity(), 1.0);

        QDragEnterEvent enterB(top, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &enterB);
        // Entering the second row takes the target away from the first without a leave event. The
        // first mark is still fully visible and about to fade, while the second starts from
        // nothing.
        EXPECT_EQ(a->dropMarks().opacity(), reduced ? 0.0 : 1.0);
        EXPECT_EQ(b->dropMarks().opacity(), reduced ? 1.0 : 0.0);
        runFor(theme, 0.05);
        if (!reduced) {
            EXPECT_GT(a->dropMarks().opacity(), 0.05);
            EXPECT_LT(a->dropMarks().opacity(), 0.95);
            EXPECT_GT(b->dropMarks().opacity(), 0.05);
            EXPECT_LT(b->dropMarks().opacity(), 0.95);
        }
        // Together with the 0.05 seconds above this makes 0.12, the full length of the fade, so
        // both marks must have reached their ends.
        runFor(theme, 0.07);
        EXPECT_EQ(a->dropMarks().opacity(), 0.0);
        EXPECT_EQ(b->dropMarks().opacity(), 1.0);
        QDragLeaveEvent leaveB;
        QApplication::sendEvent(b, &leaveB);
        runFor(theme, 0.12);
        EXPECT_EQ(b->dropMarks().opacity(), 0.0);
    }
}

// A slot line grows out of its ring as it fades in, from 0.6 of its length to the row's trailing edge, and shrinks
// back into the ring as it fades out. With reduced motion it is there at its full length at once.
TEST(FolderLayoutView, ASlotLineGrowsOutOfItsRingAndShrinksBackIntoIt)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        PanelRig rig(dayPlan(), levels);
        theme.attach(*rig.view);
        rig.settle();
        TreeRowView *row = rig.row(QStringLiteral("f:2024/05"));
        ASSERT_NE(row, nullptr);
        // The row without a mark, taken before the drag; later pictures are compared with it pixel
        // by pixel, so only what the mark adds is counted.
        const QImage bare = snapshot(*row);
        // Where the line ends: the last column whose top rows differ from the row without a mark.
        const auto reach = [&] {
            const QImage now = snapshot(*row);
            // Scans from the trailing edge inwards and looks at the top three pixel rows only,
            // where a line above the row is drawn. It gives the length from the left edge, so a
            // full line equals the row's width and 0 means that nothing is drawn.
            for (int x = now.width() - 1; x >= 0; --x)
                for (int y = 0; y < 3; ++y)
                    if (now.pixel(x, y) != bare.pixel(x, y))
                        return x + 1;
            return 0;
        };
        // Where the line begins, which depends on how deep the row sits: 14 + 12 * 2 = 38 for a
        // depth of 2.
        const qreal ring = 14 + 12 * row->row().depth;
        const qreal full = row->width();
        std::unique_ptr<QMimeData> data(text(QStringLiteral("orvel-token:card")));
        QDragEnterEvent enter(QPoint(row->width() - 10, 1), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(row, &enter);
        ASSERT_TRUE(rig.model.dropTarget().has_value());
        ASSERT_EQ(rig.model.dropTarget()->place.kind, TreeDropPlace::Kind::above);

        EXPECT_EQ(row->dropMarks().lineScale(), reduced ? 1.0 : 0.6) << "as the drag comes";
        // Without reduced motion the mark is still fully transparent at this moment, so there is
        // no length to measure in the picture yet.
        if (reduced) {
            EXPECT_NEAR(reach(), full, 1);
        }
        runFor(theme, 0.05);
        if (!reduced) {
            EXPECT_GT(row->dropMarks().lineScale(), 0.6);
            EXPECT_LT(row->dropMarks().lineScale(), 1.0);
            // The scale applies to the part after the ring, not to the whole row. With the ring at
            // 38, a width of 340 and a scale of 0.8 the line ends at 38 + 302 * 0.8 = 279.6.
            const qreal expected = ring + (full - ring) * row->dropMarks().lineScale();
            EXPECT_NEAR(reach(), expected, 2) << "the line is drawn at that length";
            EXPECT_LT(reach(), full - 10);
        }
        runFor(theme, 0.07);
        EXPECT_EQ(row->dropMarks().lineScale(), 1.0);
        EXPECT_NEAR(reach(), full, 1);

        QDragLeaveEvent leave;
        QApplication::sendEvent(row, &leave);
        runFor(theme, 0.05);
        if (!reduced) {
            EXPECT_GT(row->dropMarks().lineScale(), 0.6);
            EXPECT_LT(row->dropMarks().lineScale(), 1.0);
            EXPECT_LT(reach(), full - 10) << "it shrinks towards its ring";
            // While it fades out the line still reaches past its ring, so it is seen shrinking and
            // does not vanish at the first step.
            EXPECT_GT(reach(), ring);
        } else {
            EXPECT_EQ(reach(), 0) << "gone at once";
        }
        runFor(theme, 0.07);
        // The full 0.12 seconds have passed since the drag left, so the mark has to be transparent
        // and the row must look as it did before the drag.
        EXPECT_EQ(row->dropMarks().opacity(), 0.0);
        EXPECT_EQ(reach(), 0);
    }
}
