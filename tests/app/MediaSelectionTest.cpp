#include "app/FakeMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "support/HangLimit.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

namespace {

// The selection of a media stage's shown list, as the stage builds it, with a preview that records what it was asked
// to show.
struct Stage
{
    FakeMediaHost host;
    RecordingPreviewer previewer;
    MediaStageModel model{host, host.planner};
    MediaSelection &selection = model.listSelection();
    Stage() { selection.setPreviewer(&previewer); }
};

} // namespace

TEST(MediaSelection, KeysAndClicksReplayedAgainstThePreview)
{
    Stage stage;
    CardInventory inventory;
    inventory.newClips = {clip(u"A.JPG"_s, 10, 1, 1), clip(u"B.BRAW"_s, 10, 1, 2), clip(u"C.MP4"_s, 10, 1, 3),
                          clip(u"D.JPG"_s, 10, 1, 4)};
    stage.host.open(TestCard::card(), inventory);
    stage.host.current->setProjectInput(u"Coast"_s);
    stage.model.flush();
    ASSERT_EQ(stage.model.order(), (QStringList{u"A.JPG"_s, u"B.BRAW"_s, u"C.MP4"_s, u"D.JPG"_s}));
    auto &shows = stage.previewer.shows;

    // Space with nothing selected: every previewable file, from the first.
    stage.selection.pressSpace();
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows.last(), (RecordingPreviewer::Shown{{u"A.JPG"_s, u"C.MP4"_s, u"D.JPG"_s}, 0}));
    // Paging inside the preview selects the shown file alone.
    stage.previewer.moved(u"C.MP4"_s);
    EXPECT_EQ(stage.selection.selection(), (ClipSelection{{u"C.MP4"_s}, u"C.MP4"_s, u"C.MP4"_s}));
    // An arrow key onto a file that cannot be previewed closes the preview and shows the note.
    stage.selection.move(-1);
    EXPECT_FALSE(stage.previewer.open);
    EXPECT_EQ(stage.selection.noPreviewID(), u"B.BRAW"_s);
    // A click clears the note; with the preview closed it stays closed.
    stage.selection.click(u"D.JPG"_s, ClipSelection::Modifier::none, 1);
    EXPECT_FALSE(stage.selection.noPreviewID());
    EXPECT_EQ(shows.size(), 1);
    // A plain double click opens it on the item.
    stage.selection.click(u"D.JPG"_s, ClipSelection::Modifier::none, 2);
    EXPECT_EQ(shows.last(), (RecordingPreviewer::Shown{{u"A.JPG"_s, u"C.MP4"_s, u"D.JPG"_s}, 2}));
    // With it open a click moves it; Escape clears the selection and leaves it open; Space closes it.
    stage.selection.click(u"A.JPG"_s, ClipSelection::Modifier::none, 1);
    EXPECT_EQ(shows.last().start, 0);
    stage.selection.escape();
    EXPECT_TRUE(stage.selection.selection().isEmpty());
    EXPECT_TRUE(stage.previewer.open);
    stage.selection.pressSpace();
    EXPECT_FALSE(stage.previewer.open);
    // Two selected, the focused one a raw format: the preview opens on the other.
    stage.selection.click(u"C.MP4"_s, ClipSelection::Modifier::none, 1);
    stage.selection.click(u"B.BRAW"_s, ClipSelection::Modifier::command, 1);
    stage.selection.pressSpace();
    EXPECT_EQ(shows.last(), (RecordingPreviewer::Shown{{u"C.MP4"_s}, 0}));
    // A double click with Ctrl toggles twice and opens nothing new.
    const qsizetype before = shows.size();
    stage.selection.click(u"D.JPG"_s, ClipSelection::Modifier::command, 1);
    stage.selection.click(u"D.JPG"_s, ClipSelection::Modifier::command, 2);
    EXPECT_FALSE(stage.selection.selection().selected.contains(u"D.JPG"_s));
    EXPECT_EQ(shows.size(), before + 2); // the open preview followed each click
    // A change of the shown list prunes the selection and closes the preview.
    stage.previewer.open = true;
    stage.host.appSettings.setIncludedCategories({MediaCategory::photo});
    stage.host.current->setIncludedCategories({MediaCategory::photo});
    stage.model.flush();
    EXPECT_EQ(stage.model.order(), (QStringList{u"A.JPG"_s, u"D.JPG"_s}));
    EXPECT_TRUE(stage.selection.selection().selected.isEmpty());
    EXPECT_FALSE(stage.previewer.open);
}

TEST(MediaSelection, AnEmptyListBeeps)
{
    Stage stage;
    CardInventory inventory;
    inventory.offloaded = {clip(u"A.JPG"_s)};
    stage.host.open(TestCard::card(), inventory);
    stage.model.flush();
    EXPECT_TRUE(stage.model.order().isEmpty());
    stage.selection.pressSpace();
    EXPECT_EQ(stage.previewer.beeps, 1);
}

// On the note's own three seconds: a note set again once half its time has gone lasts its whole time from the second
// setting, and then goes.
TEST(MediaSelection, TheNoPreviewNoteLastsThreeSecondsFromItsLastSetting)
{
    constexpr int interval = MediaSelection::noPreviewMsecs;
    EXPECT_EQ(interval, 3000);
    Stage stage;
    stage.selection.setNoPreviewID(u"A.JPG"_s);
    // A coarse timer may fire up to a twentieth late.
    EXPECT_LE(stage.selection.noPreviewRemainingMsecs(), interval + interval / 20);
    EXPECT_GT(stage.selection.noPreviewRemainingMsecs(), interval / 2);
    ASSERT_TRUE(waitUntil([&] { return stage.selection.noPreviewRemainingMsecs() < interval / 2; }));
    ASSERT_EQ(stage.selection.noPreviewID(), u"A.JPG"_s);
    stage.selection.setNoPreviewID(u"B.JPG"_s);
    EXPECT_GT(stage.selection.noPreviewRemainingMsecs(), interval / 2);
    EXPECT_EQ(stage.selection.noPreviewID(), u"B.JPG"_s);
    EXPECT_TRUE(waitUntil([&] { return !stage.selection.noPreviewID(); }));
}
