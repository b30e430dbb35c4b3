/*
 * Pins down the rules for selecting, folding and previewing clips on plain lists of IDs, with no
 * window. A selection is compared whole, as its selected set, its anchor and its focus, so a click
 * that picks the right clips but leaves a wrong anchor still fails. Folding and the preview queue
 * are checked as functions from the shown IDs to a complete result.
 */
#include "app/media/ClipPreviewQueue.h"
#include "app/media/ClipSelection.h"
#include "app/media/ClipTileFolding.h"

#include <gtest/gtest.h>

namespace {

using Modifier = ClipSelection::Modifier;
const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C"), D = QStringLiteral("D");
const QList<QString> order{A, B, C, D};

TEST(ClipSelection, PlainCommandAndShiftClicks)
{
    ClipSelection s;
    s.click(A, Modifier::none, order);
    s.click(B, Modifier::none, order);
    EXPECT_EQ(s, (ClipSelection{{B}, B, B}));

    s = {{A}, A, A};
    s.click(B, Modifier::command, order);
    EXPECT_EQ(s, (ClipSelection{{A, B}, B, B}));
    // A command click on a selected clip takes it out, and anchor and focus pass to the clip that
    // remains; taking out the last one leaves both empty.
    s.click(B, Modifier::command, order);
    EXPECT_EQ(s, (ClipSelection{{A}, A, A}));
    s.click(A, Modifier::command, order);
    EXPECT_EQ(s, (ClipSelection{{}, std::nullopt, std::nullopt}));

    s = {};
    s.click(B, Modifier::none, order);
    s.click(D, Modifier::shift, order);
    EXPECT_EQ(s, (ClipSelection{{B, C, D}, B, D}));
    // The range is drawn again from the anchor B rather than added to: C and D drop out, A comes
    // in, and only the focus follows the click.
    s.click(A, Modifier::shift, order);
    EXPECT_EQ(s, (ClipSelection{{A, B}, B, A}));

    ClipSelection noAnchor;
    noAnchor.click(C, Modifier::shift, order);
    EXPECT_EQ(noAnchor, (ClipSelection{{C}, C, C}));
    // An anchor that is no longer in the order counts as none, so the shift click acts as a plain
    // one.
    ClipSelection hiddenAnchor{{B}, QStringLiteral("gone"), B};
    hiddenAnchor.click(C, Modifier::shift, order);
    EXPECT_EQ(hiddenAnchor, (ClipSelection{{C}, C, C}));
}

TEST(ClipSelection, MovesStopAtTheEndsAndStartFromAnEdge)
{
    ClipSelection s{{D}, D, D};
    s.move(1, order);
    EXPECT_EQ(s, (ClipSelection{{D}, D, D}));
    const QList<QString> grid{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("5")};
    ClipSelection g{{QStringLiteral("2")}, QStringLiteral("2"), QStringLiteral("2")};
    // From index 2, four steps back would be -2; the move stops at index 0.
    g.move(-4, grid);
    EXPECT_EQ(g.focus, QStringLiteral("0"));
    ClipSelection none;
    none.move(1, order);
    EXPECT_EQ(none.focus, A);
    none = {};
    none.move(-1, order);
    EXPECT_EQ(none.focus, D);
    ClipSelection empty;
    empty.move(1, {});
    EXPECT_EQ(empty, ClipSelection{});
}

TEST(ClipSelection, PruneKeepsWhatIsShown)
{
    ClipSelection s{{B, C}, B, C};
    // The focus C is no longer shown, so it falls back to B, which is still selected.
    s.prune({A, B, D});
    EXPECT_EQ(s, (ClipSelection{{B}, B, B}));
    ClipSelection gone{{C}, C, C};
    gone.prune({A, B});
    EXPECT_EQ(gone, (ClipSelection{{}, std::nullopt, std::nullopt}));
    // B is focused without being selected. Pruning goes by what is shown, so the focus stays.
    ClipSelection shownFocus{{A}, B, B};
    shownFocus.prune({A, B});
    EXPECT_EQ(shownFocus, (ClipSelection{{A}, B, B}));
}

TEST(ClipTileFolding, SidecarsFoldIntoTheirClipWhenItIsShown)
{
    const QList<QString> ids{QStringLiteral("A.MOV"), QStringLiteral("A.XML"), QStringLiteral("B.MOV"),
                             QStringLiteral("C.XML")};
    // C.XML names a clip that is not among the shown IDs, so it keeps a tile of its own instead of
    // vanishing.
    const QHash<QString, QString> primaryOf{{QStringLiteral("A.XML"), QStringLiteral("A.MOV")},
                                            {QStringLiteral("C.XML"), QStringLiteral("C.MOV")}};
    const QList<ClipTileFolding::Tile> expected{{QStringLiteral("A.MOV"), {QStringLiteral("A.XML")}},
                                            {QStringLiteral("B.MOV"), {}},
                                            {QStringLiteral("C.XML"), {}}};
    EXPECT_EQ(ClipTileFolding::fold(ids, primaryOf), expected);
}

TEST(ClipPreviewQueue, WhatOpensAndWhereItStarts)
{
    using Outcome = ClipPreviewQueue;
    auto only = [](QSet<QString> previewable) {
        return [previewable](const QString &id) { return previewable.contains(id); };
    };
    const QList<QString> abc{A, B, C};
    // A lone selected clip without a preview is reported by its ID, even though its neighbours
    // could be shown.
    EXPECT_EQ(ClipPreviewQueue::make(abc, {B}, B, only({A, C})), (Outcome{Outcome::Kind::noPreview, {}, 0, B}));
    // With several selected, those without a preview are dropped. The focus B is one of them, so
    // the start falls back to 0.
    EXPECT_EQ(ClipPreviewQueue::make(abc, {B, C}, B, only({C})), (Outcome{Outcome::Kind::show, {C}, 0, {}}));
    EXPECT_EQ(ClipPreviewQueue::make({}, {}, std::nullopt, only({A})), Outcome{});
    EXPECT_EQ(ClipPreviewQueue::make(abc, {}, std::nullopt, only({A})), (Outcome{Outcome::Kind::show, {A}, 0, {}}));
    // One selected clip opens everything shown and starts at its own place, index 1 of A, B, C.
    // Two selected, as below, open just those two, and C is then index 1 of A, C.
    EXPECT_EQ(ClipPreviewQueue::make(abc, {B}, B, only({A, B, C})), (Outcome{Outcome::Kind::show, {A, B, C}, 1, {}}));
    EXPECT_EQ(ClipPreviewQueue::make(abc, {A, C}, C, only({A, B, C})), (Outcome{Outcome::Kind::show, {A, C}, 1, {}}));
}

} // namespace
