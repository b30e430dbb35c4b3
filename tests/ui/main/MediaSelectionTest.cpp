/*
 * Pins the rules for selecting, folding and previewing media files with plain values, so no window
 * or card is needed. Selection tests apply clicks, moves and prunes to a value of selected ids,
 * anchor and focus, then compare the whole value, so a stale anchor fails as surely as a wrong id.
 * The folding and queue tests pass lists in display order and compare the complete result. The
 * last test covers the kind chosen from a file name and the wording shown when there is no
 * preview.
 */
#include "ui/main/MediaPreviewContent.h"
#include "ui/main/MediaSelection.h"
#include "ui/main/PreviewQueue.h"
#include "ui/main/TileFolding.h"

#include <gtest/gtest.h>

namespace {

using Modifier = MediaSelection::Modifier;
const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C"), D = QStringLiteral("D");
// Ranges and moves are worked out against this display order, which each call receives as an
// argument.
const QList<QString> order{A, B, C, D};

TEST(MediaSelection, PlainCommandAndShiftClicks)
{
    MediaSelection s;
    s.click(A, Modifier::plain, order);
    s.click(B, Modifier::plain, order);
    EXPECT_EQ(s, (MediaSelection{{B}, B, B}));

    // A command click toggles one id. Adding B makes it anchor and focus; removing it again hands
    // both to the remaining A, and removing A leaves neither.
    s = {{A}, A, A};
    s.click(B, Modifier::command, order);
    EXPECT_EQ(s, (MediaSelection{{A, B}, B, B}));
    s.click(B, Modifier::command, order);
    EXPECT_EQ(s, (MediaSelection{{A}, A, A}));
    s.click(A, Modifier::command, order);
    EXPECT_EQ(s, (MediaSelection{{}, std::nullopt, std::nullopt}));

    // A shift click selects from the anchor to the clicked id and replaces the earlier range. With
    // the anchor at B, D gives B to D; A then gives A and B, dropping C and D, while the anchor
    // stays at B.
    s = {};
    s.click(B, Modifier::plain, order);
    s.click(D, Modifier::shift, order);
    EXPECT_EQ(s, (MediaSelection{{B, C, D}, B, D}));
    s.click(A, Modifier::shift, order);
    EXPECT_EQ(s, (MediaSelection{{A, B}, B, A}));

    // With no anchor, or one that is not in the order, a shift click acts as a plain click.
    MediaSelection noAnchor;
    noAnchor.click(C, Modifier::shift, order);
    EXPECT_EQ(noAnchor, (MediaSelection{{C}, C, C}));
    MediaSelection hiddenAnchor{{B}, QStringLiteral("gone"), B};
    hiddenAnchor.click(C, Modifier::shift, order);
    EXPECT_EQ(hiddenAnchor, (MediaSelection{{C}, C, C}));
}

TEST(MediaSelection, MovesStopAtTheEndsAndStartFromAnEdge)
{
    MediaSelection s{{D}, D, D};
    s.move(1, order);
    EXPECT_EQ(s, (MediaSelection{{D}, D, D}));
    const QList<QString> grid{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("5")};
    // Moving by -4 from index 2 would land on -2, so the focus stops at index 0.
    MediaSelection g{{QStringLiteral("2")}, QStringLiteral("2"), QStringLiteral("2")};
    g.move(-4, grid);
    EXPECT_EQ(g.focus, QStringLiteral("0"));
    // Without a focus, a forward move enters at the first id and a backward move at the last.
    MediaSelection none;
    none.move(1, order);
    EXPECT_EQ(none.focus, A);
    none = {};
    none.move(-1, order);
    EXPECT_EQ(none.focus, D);
    MediaSelection empty;
    empty.move(1, {});
    EXPECT_EQ(empty, MediaSelection{});
}

TEST(MediaSelection, PruneKeepsWhatIsShown)
{
    // C is no longer shown, so it leaves the selection and the focus falls back to B, which is
    // still selected.
    MediaSelection s{{B, C}, B, C};
    s.prune({A, B, D});
    EXPECT_EQ(s, (MediaSelection{{B}, B, B}));
    MediaSelection gone{{C}, C, C};
    gone.prune({A, B});
    EXPECT_EQ(gone, (MediaSelection{{}, std::nullopt, std::nullopt}));
    // The focus may rest on an id that is not selected; pruning keeps it as long as it is shown.
    MediaSelection shownFocus{{A}, B, B};
    shownFocus.prune({A, B});
    EXPECT_EQ(shownFocus, (MediaSelection{{A}, B, B}));
}

TEST(TileFolding, SidecarsFoldIntoTheirClipWhenItIsShown)
{
    const QList<QString> ids{QStringLiteral("A.MOV"), QStringLiteral("A.XML"), QStringLiteral("B.MOV"),
                             QStringLiteral("C.XML")};
    // C.XML names a primary that is not among the ids, so it must keep a tile of its own or it
    // would vanish from the grid.
    const QHash<QString, QString> primaryOf{{QStringLiteral("A.XML"), QStringLiteral("A.MOV")},
                                            {QStringLiteral("C.XML"), QStringLiteral("C.MOV")}};
    const QList<TileFolding::Tile> expected{{QStringLiteral("A.MOV"), {QStringLiteral("A.XML")}},
                                            {QStringLiteral("B.MOV"), {}},
                                            {QStringLiteral("C.XML"), {}}};
    EXPECT_EQ(TileFolding::fold(ids, primaryOf), expected);
}

TEST(PreviewQueue, WhatOpensAndWhereItStarts)
{
    using Outcome = PreviewQueue::Outcome;
    auto only = [](QSet<QString> previewable) {
        // The set is captured by value because the returned predicate outlives the parameter.
        return [previewable](const QString &id) { return previewable.contains(id); };
    };
    const QList<QString> abc{A, B, C};
    // A single selected file that can't be previewed is reported by id instead of opening its
    // neighbours.
    EXPECT_EQ(PreviewQueue::make(abc, {B}, B, only({A, C})), (Outcome{Outcome::noPreview, {}, 0, B}));
    // With several selected, those that can't be previewed are skipped: B drops out and C starts
    // at index 0.
    EXPECT_EQ(PreviewQueue::make(abc, {B, C}, B, only({C})), (Outcome{Outcome::show, {C}, 0, {}}));
    EXPECT_EQ(PreviewQueue::make({}, {}, std::nullopt, only({A})), Outcome{});
    EXPECT_EQ(PreviewQueue::make(abc, {}, std::nullopt, only({A})), (Outcome{Outcome::show, {A}, 0, {}}));
    // One selected file opens the whole list, starting at its own position, 1. Several selected
    // files limit the queue to themselves, so C is at index 1 of A and C below.
    EXPECT_EQ(PreviewQueue::make(abc, {B}, B, only({A, B, C})), (Outcome{Outcome::show, {A, B, C}, 1, {}}));
    EXPECT_EQ(PreviewQueue::make(abc, {A, C}, C, only({A, B, C})), (Outcome{Outcome::show, {A, C}, 1, {}}));
}

TEST(MediaPreviewContent, KindsAndTheNoPreviewSentence)
{
    using Kind = MediaPreviewContent::Kind;
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("IMG.JPG")), Kind::picture);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("IMG.CR3")), Kind::picture);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("C.MP4")), Kind::video);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("S.WAV")), Kind::audio);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("C.XML")), Kind::text);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("A001.BRAW")), Kind::none);
    EXPECT_EQ(MediaPreviewContent::noPreviewTitle(QStringLiteral("A001.BRAW")),
              QStringLiteral("No preview available for .braw"));
    // A name without an extension leaves just the dot in the sentence.
    EXPECT_EQ(MediaPreviewContent::noPreviewTitle(QStringLiteral("README")), QStringLiteral("No preview available for ."));
    EXPECT_EQ(MediaPreviewContent::noPreviewExplanation(), QStringLiteral("Preview can’t open this camera format."));
}

} // namespace
