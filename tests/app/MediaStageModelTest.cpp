/*
 * Drives a MediaStageModel through a fake host and checks what the stage shows and when it plans
 * file names again. A test opens a card inventory on the host, which starts a session; changes to
 * the session, the settings or the ledger then reach the model, and the selection and marks read
 * from it. Plans are made off the main thread, so a test either calls flush() to settle the
 * pending work or waits with waitUntil(). An expectation placed before the flush checks what
 * follows at once.
 */
#include "app/FakeMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "support/HangLimit.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

namespace {

// Keeps the shown order, so one comparison checks both the content and the order of a list.
QStringList ids(const QList<MediaStageModel::Item> &items)
{
    QStringList result;
    for (const MediaStageModel::Item &item : items)
        result.append(item.id);
    return result;
}

QStringList titles(const QList<MediaSelection::MenuEntry> &entries)
{
    QStringList result;
    for (const MediaSelection::MenuEntry &entry : entries)
        result.append(entry.title);
    return result;
}

QList<ListScope> scopes(const QList<MediaPlanTexts::ScopeTitle> &titles)
{
    QList<ListScope> result;
    for (const MediaPlanTexts::ScopeTitle &title : titles)
        result.append(title.scope);
    return result;
}

// The order of the members matters: the model is built from the host and its planner, so the host
// has to be declared first. The previewer also stands before the model, so it is still there while
// the model is destroyed.
struct Stage
{
    FakeMediaHost host;
    RecordingPreviewer previewer;
    MediaStageModel model{host, host.planner};
    Stage() { model.listSelection().setPreviewer(&previewer); }
};

} // namespace

// The planner's count of started plans is the measure here. One plan is expected for the opened
// card, none for work on the list, one for a burst of typing and one for a new template, which
// makes three in the end.
TEST(MediaStageModel, ThePlanIsMadeAgainOnlyWhenItsInputsChange)
{
    Stage stage;
    MediaSelection &selection = stage.model.listSelection();
    const MediaListMarks &marks = stage.model.listMarks();
    CardInventory inventory;
    for (int i = 0; i < 40; ++i)
        inventory.newClips.append(clip(u"DCIM/IMG_%1.JPG"_s.arg(i, 4, 10, QChar(u'0')), 1000, 1, i));
    stage.host.open(TestCard::card(), inventory);
    // Settles the first plan, so that the count taken below is a steady base for the later
    // comparisons.
    stage.model.flush();
    ASSERT_EQ(stage.model.items().size(), 40);
    const int made = stage.host.planner.started();
    EXPECT_EQ(made, 1);

    // Selecting, moving, focusing and reading rows never plan again.
    selection.click(u"DCIM/IMG_0003.JPG"_s, ClipSelection::Modifier::none, 1);
    selection.move(1);
    selection.setListFocused(false);
    // Building the row texts goes through every planned item, and this too must use the plan that
    // is there.
    for (const MediaStageModel::Item &item : stage.model.items())
        marks.plannedRow(*item.planned);
    stage.model.flush();
    EXPECT_EQ(stage.host.planner.started(), made);

    // Typing settles before the names are made again, and the stage state follows at once.
    EXPECT_TRUE(stage.model.needsAttention());
    for (const QString &typed : {u"C"_s, u"Co"_s, u"Coa"_s, u"Coast"_s})
        stage.host.current->setProjectInput(typed);
    // Whether a name is needed is worked out from the input itself and does not wait for the new
    // plan.
    EXPECT_FALSE(stage.model.needsAttention());
    // Runs whatever is already queued. A plan that was merely posted to the event loop would start
    // here, so an unchanged count shows that typing waits for a delay.
    QCoreApplication::processEvents();
    EXPECT_EQ(stage.host.planner.started(), made);
    // Four inputs give one plan, because each new letter replaces the wait of the one before.
    EXPECT_TRUE(waitUntil([&] { return stage.host.planner.started() == made + 1; }));
    // The plan is made off the main thread; the list takes it when it is ready.
    EXPECT_TRUE(waitUntil(
        [&] { return stage.model.items().first().planned->fileName.contains(u"Coast"_s); }));

    // A template change plans again at once.
    stage.host.appSettings.setFileTemplate(u"{project}_{seq}"_s);
    stage.model.flush();
    // Counted from the base: one plan for the typed name and one for the template.
    EXPECT_EQ(stage.host.planner.started(), made + 2);
}

TEST(MediaStageModel, APunctuationOnlyProjectStillNeedsAName)
{
    Stage stage;
    CardInventory inventory;
    inventory.newClips = {clip(u"A.JPG"_s)};
    stage.host.open(TestCard::card(), inventory);
    // The input is not empty, but it leaves nothing that could serve as a name, so it counts as
    // missing.
    stage.host.current->setProjectInput(u"!!! ..."_s);
    EXPECT_TRUE(stage.model.needsAttention());
    stage.host.current->setProjectInput(u"Coastline"_s);
    EXPECT_FALSE(stage.model.needsAttention());
    // Neither template uses the project after these two changes, so the attention asked for below
    // cannot come from the project name.
    stage.host.appSettings.setFolderTemplate(u"{date}/{camera}"_s);
    stage.host.appSettings.setFileTemplate(u"{camera}_{seq}"_s);
    EXPECT_TRUE(stage.model.needsAttention()); // the camera token with no camera chosen
}

TEST(MediaStageModel, OffloadedListReadsTheLedgerOncePerChange)
{
    Stage stage;
    MediaSelection &selection = stage.model.listSelection();
    const MediaListMarks &marks = stage.model.listMarks();
    CardInventory inventory;
    inventory.newClips = {clip(u"N.JPG"_s)};
    // B is listed before A on purpose: the shown list has its own order and does not follow the
    // inventory.
    inventory.offloaded = {clip(u"B.JPG"_s, 10, 2), clip(u"A.JPG"_s, 10, 1)};
    inventory.missing = {clip(u"M.JPG"_s, 10, 3)};
    stage.host.open(TestCard::card(), inventory);
    stage.model.setScope(ListScope::offloaded);
    stage.model.flush();
    // The missing file leads although its third argument, 3, is the highest. The files with a copy
    // follow as A (1) and B (2).
    EXPECT_EQ(ids(stage.model.items()), (QStringList{u"M.JPG"_s, u"A.JPG"_s, u"B.JPG"_s}));
    EXPECT_EQ(stage.model.planTexts().trailing(), u"1 missing"_s);
    // The count in the title takes in the missing file: two offloaded and one missing make 3.
    EXPECT_EQ(stage.model.planTexts().scopes().at(1),
              (MediaPlanTexts::ScopeTitle{ListScope::offloaded, u"Already Offloaded (3)"_s}));

    const Clip a = stage.model.items().at(1).clip;
    EXPECT_FALSE(marks.ledgerEntry(a));
    LedgerEntry entry;
    // The marks find an entry by this key, so the volume ID used here has to be the one of the
    // opened test card.
    entry.sourceKey = a.ledgerKey(u"1234-ABCD"_s);
    entry.destinationPath = u"/srv/Footage/2024/a_0001.jpg"_s;
    entry.size = 10;
    entry.sha256 = QString(64, u'0');
    entry.offloadedAt = QDateTime::currentDateTimeUtc();
    stage.host.appLedger.add(entry, false);
    // The marks take up a ledger change later and not within add(), so the test waits for the
    // entry to appear.
    EXPECT_TRUE(waitUntil([&] { return marks.ledgerEntry(a).has_value(); }, HangLimit::copyMsecs));
    const MediaStageItems::Cell cell = marks.cell(stage.model.items().at(1));
    // With a ledger entry the row is named after the copy, and the name on the card moves to the
    // detail.
    EXPECT_EQ(cell.name, u"a_0001.jpg"_s);
    EXPECT_EQ(cell.detail, u"A.JPG"_s);
    EXPECT_EQ(marks.cell(stage.model.items().at(0)).detail, u"Copy missing"_s);
    EXPECT_EQ(marks.cell(stage.model.items().at(0)).status, MediaStageItems::Cell::Status::missing);

    // Showing the copy is offered because the ledger now knows where it is. M.JPG, which has no
    // entry, lacks that line below.
    EXPECT_EQ(titles(selection.menuEntries(u"A.JPG"_s)),
              (QStringList{u"Preview"_s, u"Re-offload This File"_s, u"Show Copy in Files"_s}));
    selection.trigger(MediaSelection::MenuAction::showCopy, u"A.JPG"_s);
    EXPECT_EQ(stage.host.revealed, QStringList{entry.destinationPath});
    EXPECT_EQ(titles(selection.menuEntries(u"M.JPG"_s)), (QStringList{u"Preview"_s, u"Re-offload This File"_s}));
    selection.trigger(MediaSelection::MenuAction::reoffload, u"M.JPG"_s);
    // The same menu place now takes the mark back, so the title depends on whether the file is
    // marked.
    EXPECT_EQ(titles(selection.menuEntries(u"M.JPG"_s)),
              (QStringList{u"Preview"_s, u"Don’t Re-offload This File"_s}));
    // Takes back the marks on single files, which leaves a clean start for the mode set next.
    stage.model.listSelection().dontReoffload();
    EXPECT_TRUE(stage.host.current->reoffloadIDs().isEmpty());
    // This mode already covers every missing copy. M.JPG therefore loses its own menu line, while
    // B.JPG, whose copy is not missing, can still be marked by hand.
    stage.host.setReoffloadMode(ReoffloadMode::missing);
    EXPECT_EQ(titles(selection.menuEntries(u"M.JPG"_s)), QStringList{u"Preview"_s});
    EXPECT_EQ(titles(selection.menuEntries(u"B.JPG"_s)), (QStringList{u"Preview"_s, u"Re-offload This File"_s}));
}

TEST(MediaStageModel, ShortClipsMenuAndFallbackToTheToCopyList)
{
    Stage stage;
    MediaSelection &selection = stage.model.listSelection();
    const MediaListMarks &marks = stage.model.listMarks();
    CardInventory inventory;
    inventory.newClips = {clip(u"A.MP4"_s, 5000), clip(u"B.MP4"_s, 5000), clip(u"C.MP4"_s, 5000)};
    // The durations decide what is skipped: A with 2 seconds and C with 1.5 fall below the limit,
    // while B with 60 stays in the list to copy.
    stage.host.open(TestCard::card(), inventory,
                    {{u"A.MP4"_s, 2.0}, {u"B.MP4"_s, 60.0}, {u"C.MP4"_s, 1.5}});
    ASSERT_EQ(stage.host.current->skippedShort().clips.size(), 2);
    // No file was offloaded before, so that list is not offered at all.
    EXPECT_EQ(scopes(stage.model.planTexts().scopes()), (QList<ListScope>{ListScope::toCopy, ListScope::skipped}));
    stage.model.setScope(ListScope::skipped);
    stage.model.flush();
    EXPECT_EQ(ids(stage.model.items()), (QStringList{u"A.MP4"_s, u"C.MP4"_s}));
    EXPECT_EQ(titles(selection.menuEntries(u"A.MP4"_s)),
              (QStringList{u"Preview"_s, u"Include Anyway"_s, u"Include All Short Clips"_s}));
    selection.trigger(MediaSelection::MenuAction::includeAnyway, u"A.MP4"_s);
    EXPECT_EQ(titles(selection.menuEntries(u"A.MP4"_s)), (QStringList{u"Preview"_s, u"Skip This Short Clip"_s}));
    // A.MP4 was included above, so the first clip still skipped is C.MP4. Including it empties the
    // skipped list.
    selection.include(stage.host.current->skippedShort().clips.first());
    stage.model.flush();
    // The last skipped clip went: the to-copy list shows while the chosen list stays.
    EXPECT_EQ(stage.model.scope(), ListScope::skipped);
    EXPECT_EQ(stage.model.shownScope(), ListScope::toCopy);
    // B, which was never skipped, and the two included clips.
    EXPECT_EQ(stage.model.items().size(), 3);
    const MediaStageTexts::PlannedRow row = marks.plannedRow(*stage.model.items().first().planned);
    EXPECT_TRUE(row.isIncludedShort);
}

// Scope, filter and selection are all moved away from their defaults before the card is opened
// again.
TEST(MediaStageModel, ANewSessionStartsWithFreshViewState)
{
    Stage stage;
    MediaSelection &selection = stage.model.listSelection();
    CardInventory inventory;
    inventory.newClips = {clip(u"A.JPG"_s), clip(u"B.WAV"_s)};
    inventory.offloaded = {clip(u"C.JPG"_s)};
    stage.host.open(TestCard::card(), inventory);
    stage.model.setScope(ListScope::offloaded);
    stage.model.setFilter(MediaCategory::audio);
    selection.click(u"C.JPG"_s, ClipSelection::Modifier::none, 1);
    // The card and inventory are the same as before, so the reset can come only from the new
    // session.
    stage.host.open(TestCard::card(), inventory);
    EXPECT_EQ(stage.model.scope(), ListScope::toCopy);
    EXPECT_FALSE(stage.model.filter());
    EXPECT_TRUE(selection.selection().isEmpty());
    stage.host.close();
    EXPECT_FALSE(stage.model.session());
}

// Asking for everything is a request to the host: the session keeps its mode until the answer
// comes. A refusal leaves it off, and the request has to be made again before it can be accepted.
TEST(MediaStageModel, ReoffloadEverythingWaitsForTheConfirmation)
{
    Stage stage;
    CardInventory inventory;
    inventory.newClips = {clip(u"N.JPG"_s)};
    inventory.offloaded = {clip(u"A.JPG"_s)};
    inventory.missing = {clip(u"M.JPG"_s)};
    stage.host.open(TestCard::card(), inventory);
    stage.host.setReoffloadMode(ReoffloadMode::everything);
    EXPECT_EQ(stage.host.current->reoffloadMode(), ReoffloadMode::off);
    stage.host.answer(false);
    EXPECT_EQ(stage.host.current->reoffloadMode(), ReoffloadMode::off);
    stage.host.setReoffloadMode(ReoffloadMode::everything);
    stage.host.answer(true);
    EXPECT_EQ(stage.host.current->reoffloadMode(), ReoffloadMode::everything);
    // The offloaded A.JPG and the missing M.JPG. N.JPG is new and gets copied anyway, so it is not
    // counted.
    EXPECT_EQ(stage.host.current->reoffloadingIDs().size(), 2);
}

TEST(MediaStageModel, NothingToCopyFixes)
{
    Stage stage;
    // The mode is today, so the range does not filter anything yet. It is set to see below that
    // the fix leaves it alone.
    stage.host.appSettings.setDateFilter({DateFilter::Mode::today, QDateTime::currentDateTime().addDays(-30),
                                          QDateTime::currentDateTime().addDays(-29)});
    CardInventory inventory;
    inventory.newClips = {clip(u"OLD.JPG"_s)};
    stage.host.open(TestCard::card(), inventory);
    // The file is new on the card but not from today, so the date filter alone empties the list.
    ASSERT_TRUE(stage.host.current->newClips().isEmpty());
    const NothingToCopy why = NothingToCopy::make(NothingToCopy::Input::of(*stage.host.current));
    EXPECT_EQ(why.title, u"Nothing in These Dates"_s);
    ASSERT_EQ(why.fixes, QList<NothingToCopy::Fix>{NothingToCopy::Fix::showAnyDate});
    const DateFilter before = stage.host.appSettings.dateFilter();
    stage.model.listSelection().applyFix(why.fixes.first());
    EXPECT_EQ(stage.host.appSettings.dateFilter().mode, DateFilter::Mode::any);
    // The fix changes the mode and keeps the stored range.
    EXPECT_EQ(stage.host.appSettings.dateFilter().from, before.from);
    // The session filters again when the setting changes; the card is not opened a second time.
    EXPECT_EQ(stage.host.current->newClips().size(), 1);
}

// From the scan until the names of the new files are planned the stage is still taking the card in: its total is not
// told as a figure, so that nothing on screen reads as the final size while the list beside it is still empty.
TEST(MediaStageModel, TheTotalIsNotKnownUntilTheCardIsTakenIn)
{
    Stage stage;
    const MediaCounts &counts = stage.model.counts();
    stage.host.scanning = true;
    // The flag of the fake host is a plain member, so the change has to be signalled by hand.
    Q_EMIT stage.host.isScanningChanged();
    EXPECT_FALSE(counts.total().known) << "while the card is scanned";

    CardInventory inventory;
    inventory.newClips = {clip(u"DCIM/A.JPG"_s, 1000, 1, 1), clip(u"DCIM/B.JPG"_s, 2000, 1, 2),
                          clip(u"DCIM/C.JPG"_s, 5000, 1, 3)};
    inventory.offloaded = {clip(u"DCIM/O.JPG"_s, 70000, 1, 4)};
    stage.host.scanning = false;
    Q_EMIT stage.host.isScanningChanged();
    stage.host.open(TestCard::card(), inventory);
    EXPECT_FALSE(counts.pills().isEmpty()) << "the counts of files are known with the scan";
    EXPECT_FALSE(counts.total().known) << "the names are still being planned";
    EXPECT_TRUE(stage.model.state().namesPending);

    stage.model.flush();
    // 1000 + 2000 + 5000 = 8000. The 70000 bytes of the offloaded file are not part of what will
    // be copied.
    EXPECT_EQ(counts.total(), (MediaCounts::Total{8000, true}));
    EXPECT_FALSE(stage.model.state().namesPending);
    EXPECT_EQ(stage.model.items().size(), 3);

    // Names planned again keep the total: the list shows the plan it has meanwhile.
    stage.host.current->setProjectInput(u"Coast"_s);
    stage.host.appSettings.setFileTemplate(u"{project}_{seq}"_s);
    // Read without a flush, while the new names are still due: a total once known must not turn
    // unknown again.
    EXPECT_EQ(counts.total(), (MediaCounts::Total{8000, true}));

    // Nothing new: no names to wait for.
    CardInventory done;
    done.offloaded = inventory.offloaded;
    stage.host.open(TestCard::card(), done);
    // Zero is a known total here, which is not the same as a total that is still unknown.
    EXPECT_EQ(counts.total(), (MediaCounts::Total{0, true}));
    EXPECT_FALSE(stage.model.state().namesPending);
}
