/*
 * Checks the two decisions behind a drop on a folder row: where it would land, and what the
 * dragged data carries. Placement is a pure calculation from the pointer, the row height and the
 * frames of the pieces, so tables of numbers are enough and no widget is needed. Reading accepts a
 * folder URL or one of the program's own payload texts, and any other text tested here yields
 * nothing.
 */
#include "ui/destination/RowDrop.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

namespace {

using Place = TreeDropPlace;

// Three pieces on one line of a 24-point row: x 20–40, 40–60, 60–80.
const QList<QRectF> oneLine{QRectF(20, 4, 20, 16), QRectF(40, 4, 20, 16), QRectF(60, 4, 20, 16)};

} // namespace

TEST(RowDrop, PlacementTable)
{
    struct Case
    {
        const char *what;
        QPointF pointer;
        qreal height;
        QList<QRectF> frames;
        bool inlineAllowed;
        Place expected;
    };
    // At height 24 the bands reach to y 6 and start again at y 18. At height 10, y 3 is still on
    // the band though a quarter would be 2.5, so the band doesn't simply shrink with the row.
    // Between the bands the nearest piece sets the slot: x 25 is left of the first middle, 30, and
    // gives 0, while x 35 gives 1. Without inline placement the row splits at half its height.
    const QList<Case> cases{
        {"on the band", {30, 6}, 24, oneLine, true, Place::onAbove()},
        {"just inside the band", {25, 6.5}, 24, oneLine, true, Place::inlineAtSlot(0)},
        {"low inside", {35, 17.5}, 24, oneLine, true, Place::inlineAtSlot(1)},
        {"on the lower band", {30, 18}, 24, oneLine, true, Place::onBelow()},
        {"6 left of the first piece", {14, 12}, 24, oneLine, true, Place::inlineAtSlot(0)},
        {"6.5 left of the first piece", {13.5, 12}, 24, oneLine, true, Place::onBelow()},
        {"no inline, upper half", {30, 11.9}, 24, oneLine, false, Place::onAbove()},
        {"no inline, lower half", {30, 12}, 24, oneLine, false, Place::onBelow()},
        {"on a midpoint goes after", {50, 12}, 24, oneLine, true, Place::inlineAtSlot(2)},
        {"right of the last piece", {95, 12}, 24, oneLine, true, Place::inlineAtSlot(3)},
        {"no frames yet", {30, 12}, 24, {}, true, Place::onBelow()},
        {"small row band", {30, 3}, 10, oneLine, true, Place::onAbove()},
        {"small row inside", {25, 3.5}, 10, oneLine, true, Place::inlineAtSlot(0)},
        // Wrapped: A on the second line (x 0–30, y 20–36); B above it (x 20–60, y 2–18). The pointer is 3 right of
        // A (score 9) and 2 below B (score 16): A wins, and it is right of A's middle.
        {"wrapped pieces", {33, 20}, 40, {QRectF(20, 2, 40, 16), QRectF(0, 20, 30, 16)}, true, Place::inlineAtSlot(2)},
        // Equal scores: the earlier piece decides.
        {"equal scores", {50, 12}, 24, {QRectF(20, 4, 20, 16), QRectF(60, 4, 20, 16)}, true, Place::inlineAtSlot(1)},
    };
    for (const Case &c : cases) {
        // In the wrapped row vertical distance counts double before squaring: 2 below gives 16, 3
        // to the side gives 9. By plain distance the other piece would win.
        const Place place = RowDrop::place(c.pointer, c.height, c.frames, c.inlineAllowed);
        EXPECT_EQ(place, c.expected) << c.what << ": got kind " << int(place.kind) << " slot " << place.slot;
    }
}

TEST(RowDrop, OnlyOurOwnPayloadsAreRead)
{
    using Payload = FolderTemplateEditor::Payload;
    struct Case
    {
        QString text;
        std::optional<Payload> expected;
    };
    // Numbers may carry a sign, and the range isn't checked: level -1 comes through, so a reader
    // of the payload can't take it for a valid index. Spaces, hex, non-ASCII digits and overflow
    // give nullopt rather than 0. So does a wrong number of parts, and token names must match in
    // case.
    const QList<Case> cases{
        {QStringLiteral("orvel-level:2"), Payload::ofLevel(2)},
        {QStringLiteral("orvel-level:-1"), Payload::ofLevel(-1)},
        {QStringLiteral("orvel-level:+3"), Payload::ofLevel(3)},
        {QStringLiteral("orvel-item:1:0"), Payload::ofItem(1, 0)},
        {QStringLiteral("orvel-token:camera"), Payload::ofToken(TemplateToken::camera)},
        {QStringLiteral("orvel-level:"), std::nullopt},
        {QStringLiteral("orvel-level: 2"), std::nullopt},
        {QStringLiteral("orvel-level:2 "), std::nullopt},
        {QStringLiteral("orvel-level:0x2"), std::nullopt},
        {QStringLiteral("orvel-level:\u0662"), std::nullopt}, // an Arabic-Indic two
        {QStringLiteral("orvel-level:99999999999999999999"), std::nullopt},
        {QStringLiteral("orvel-item:1:x:2"), std::nullopt},
        {QStringLiteral("orvel-item::1::2"), std::nullopt},
        {QStringLiteral("orvel-item:1"), std::nullopt},
        {QStringLiteral("orvel-token:Camera"), std::nullopt},
        {QStringLiteral("orvel-token:shoot"), std::nullopt},
        {QStringLiteral("Some text from an editor"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowDrop::payload(c.text), c.expected) << c.text.toStdString();
}

TEST(RowDrop, AFolderWinsOverTextAndForeignTextCarriesNothing)
{
    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(QStringLiteral("/srv/Footage"))});
    // This text would be a valid payload by itself, so the empty payload below shows that the
    // folder URL really takes precedence.
    both.setText(QStringLiteral("orvel-level:0"));
    const RowDrop::Carried folder = RowDrop::read(&both);
    EXPECT_EQ(folder.folder, QStringLiteral("/srv/Footage"));
    EXPECT_EQ(folder.payload, std::nullopt);

    QMimeData foreign;
    foreign.setText(QStringLiteral("a paragraph"));
    const RowDrop::Carried nothing = RowDrop::read(&foreign);
    EXPECT_EQ(nothing.folder, std::nullopt);
    EXPECT_EQ(nothing.payload, std::nullopt);
}
