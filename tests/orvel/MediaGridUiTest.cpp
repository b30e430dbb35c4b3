// The media grid as the running application shows it: the stage the executable assembles, a card with real pictures
// and a short clip, offloaded through the window's own Offload button.
#include "support/Screenshots.h"
#include "CardApp.h"
#include "app/AppModel.h"
#include "app/ModelFixture.h"
#include "engine/OffloadSession.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaLayoutPicker.h"
#include "ui/main/MediaListHeader.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/MediaTilePainter.h"
#include "ui/theme/ThemeProminentButton.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

const QColor band(0, 200, 0);

// A picture four times as wide as it is tall, white with a green band down the middle a tenth of its width. Drawn
// with its proportions kept and cut to the tile's wider-than-tall frame, the band spans a quarter of the frame;
// stretched into the frame, a tenth.
QByteArray bandedJpeg()
{
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(180, 0, 40, 100, band);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Green over white, however dimmed: the green channel stands above the others.
bool isBand(QColor pixel)
{
    return pixel.green() - std::max(pixel.red(), pixel.blue()) > 12;
}

// How much of the picture's middle line the band takes, and how saturated it is there (0 when not yet drawn).
struct BandReading
{
    double share = 0;
    double saturation = 0;
};

BandReading readBand(MediaStageGrid &grid, int index)
{
    const QImage shot = grid.viewport()->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const QRectF picture = MediaTilePainter::pictureRect(grid.tileRect(index));
    const int y = int((picture.center().y() + picture.height() / 4) * scale);
    if (y < 0 || y >= shot.height() || picture.left() < 0 || picture.right() * scale > shot.width())
        return {};
    int green = 0;
    double saturation = 0;
    const int left = int(picture.left() * scale) + 2;
    const int right = int(picture.right() * scale) - 2;
    for (int x = left; x < right; ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        if (isBand(pixel)) {
            ++green;
            saturation += pixel.hsvSaturationF();
        }
    }
    BandReading reading;
    reading.share = double(green) / (right - left);
    reading.saturation = green > 0 ? saturation / green : 0;
    return reading;
}

// The mount source the application watches, kept before the application is built, which hands it over.
struct GridMounts
{
    ModelMountSource *mounts = nullptr;
};

struct GridApp : GridMounts, RunningApp
{
    // The main window as media-grid-<name>.png where ORVEL_SCREENSHOT_DIR says, once what the last change set going is done.
    void screenshot(const QString &name) const
    {
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        EXPECT_TRUE(saveScreenshot(window->grab().toImage(), QStringLiteral("media-grid-%1.png").arg(name)));
    }

    CardFolder card;
    QTemporaryDir destination;

    GridApp()
        : RunningApp({[this](AppModel::Parts &parts, const QString &folder) {
                          handMountedCards(mounts)(parts, folder);
                          // Every clip runs one second: short enough to be left on the card.
                          parts.durationReader = std::make_shared<GatedReader>();
                      },
                      [](AppModel &model) {
                          model.settings().setLastProject(QStringLiteral("Coast"));
                          model.settings().setMediaLayout(MediaLayout::grid);
                          model.settings().setSkipShortClips(true);
                          model.settings().setShortClipSeconds(5);
                      }})
    {
    }
};

} // namespace

TEST(MediaGrid, TheRunningWindowDrawsEachTileWithItsBadgeLookAndSentenceAndKeepsThePicturesProportions)
{
    GridApp app;
    ORVEL_REQUIRE_CARD_FOLDERS(app.card);
    app.card.write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), bandedJpeg());
    app.card.write(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"), bandedJpeg());
    app.card.write(QStringLiteral("DCIM/100CANON/MVI_0003.MOV"), QByteArray(4096, 'm'));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    app.mounts->mount(app.card.root(), QStringLiteral("EOS_DIGITAL"));
    ASSERT_TRUE(app.showsScannedCard(app.card.root(), HangLimit::msecs));

    // One grid, the tile grid: the rows' view is not what shows.
    auto *stage = app.window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
    ASSERT_TRUE(stage);
    MediaStageGrid *grid = stage->grid();
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->tiles().size() == 2; }));
    EXPECT_EQ(stage->shownList(), grid);
    EXPECT_FALSE(stage->list()->isVisible());
    EXPECT_EQ(grid->order(), app.stages->mediaStage().order());

    // Each tile is announced with its sentence, and names its kind in its badge.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const MediaTileInfo &tile = grid->tiles().at(i);
        EXPECT_EQ(list->child(i)->text(QAccessible::Name), tile.accessibilityText());
        EXPECT_TRUE(tile.accessibilityText().startsWith(u"Photo, ")) << tile.accessibilityText().toStdString();
        EXPECT_TRUE(tile.accessibilityText().contains(u"_Coast_")) << tile.accessibilityText().toStdString();
        EXPECT_TRUE(tile.accessibilityText().contains(u"from IMG_000")) << tile.accessibilityText().toStdString();
        EXPECT_EQ(MediaTilePainter::typeSymbol(tile.fileName()), QStringLiteral("photo"));
        EXPECT_EQ(tile.status.kind, MediaTileInfo::Status::pending);
        EXPECT_EQ(MediaTilePainter::statusBadge(tile), std::nullopt);
    }
    // The header's picker says what it does, and switches to rows and back.
    auto *picker = stage->header()->layoutPicker();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("View as"));
    EXPECT_EQ(picker->button(MediaLayout::list)->toolTip(), QStringLiteral("Show as list"));
    EXPECT_EQ(picker->button(MediaLayout::grid)->toolTip(), QStringLiteral("Show as grid"));
    EXPECT_TRUE(picker->button(MediaLayout::grid)->isChecked());
    // Its name is for assistive technologies only: the segments' symbols say it on screen.
    for (const QLabel *candidate : stage->header()->findChildren<QLabel *>())
        EXPECT_FALSE(candidate->isVisible() && (candidate->text() == u"View as" || candidate->buddy() == picker))
            << "a visible title beside the picker: " << candidate->text().toStdString();
    QTest::mouseClick(picker->button(MediaLayout::list), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return stage->list()->isVisible() && !grid->isVisible(); }));
    QTest::mouseClick(picker->button(MediaLayout::grid), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->tiles().size() == 2; }));

    // Columns adapt to the width.
    EXPECT_EQ(grid->columns(), MediaTileGrid::columns(grid->viewport()->width()));
    EXPECT_LE(grid->tileRect(0).width(), MediaTileGrid::maximumColumn);

    // The picture keeps its proportions: cut to the frame, not stretched into it. It is read as it stands once the
    // files to copy have come in (with reduced motion they still fade in, on the theme's clock) and the picture has
    // arrived and shows in full: read earlier, it is paler than the dimmed look it is the measure of.
    const QString first = grid->tileID(0);
    ASSERT_TRUE(waitUntil(
        [&] {
            const MediaTilePainter::State state = grid->tileState(first);
            return !state.thumbnail.isNull() && state.thumbnailOpacity == 1;
        }))
        << "the thumbnail never arrived";
    ASSERT_TRUE(app.filesToCopyCameIn(HangLimit::msecs)) << "the files to copy never finished coming in";
    const BandReading fresh = readBand(*grid, 0);
    EXPECT_NEAR(fresh.share, 0.25, 0.05);
    app.screenshot(QStringLiteral("to-copy"));

    // The short clip stays on the card: its tile wears the "Skipped" look, dimmed and striped.
    app.stages->mediaStage().setScope(ListScope::skipped);
    ASSERT_TRUE(waitUntil([&] { return grid->tiles().size() == 1; }));
    const MediaTileInfo skipped = grid->tiles().first();
    EXPECT_EQ(skipped.fileName(), QStringLiteral("MVI_0003.MOV"));
    EXPECT_EQ(skipped.status.kind, MediaTileInfo::Status::skipped);
    EXPECT_TRUE(MediaTilePainter::pictureLook(skipped.status.kind).stripes);
    EXPECT_LT(MediaTilePainter::pictureLook(skipped.status.kind).saturation, 1);
    EXPECT_TRUE(skipped.accessibilityText().endsWith(u", short clip, skipped")) << skipped.accessibilityText().toStdString();
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), skipped.accessibilityText());

    // Offloaded through the window: the tiles of files offloaded before are dimmed and carry the check.
    app.stages->mediaStage().setScope(ListScope::toCopy);
    app.model->settings().setDestinationPath(app.destination.path());
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = app.waitForCompletion(HangLimit::msecs);
    ASSERT_TRUE(completion);
    // The finished run's row offers "Format Card…" with the card's format status; the short clip left on the card by
    // the rule does not hold the erase back, and the button's help says so.
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    ASSERT_TRUE(completion->findChild<FormatStatusLine *>());
    EXPECT_TRUE(waitUntil([&] { return format->button()->isVisible(); }));
    EXPECT_EQ(format->button()->text(), QStringLiteral("Format Card…"));
    EXPECT_TRUE(waitUntil([&] { return format->button()->isEnabled(); }));
    EXPECT_TRUE(format->button()->toolTip().startsWith(u"Erase this card.")) << format->button()->toolTip().toStdString();
    app.screenshot(QStringLiteral("completion"));

    // The run's files carry the check.
    app.stages->mediaStage().setScope(ListScope::offloaded);
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->tiles().size() == 2; }));
    for (const MediaTileInfo &tile : grid->tiles()) {
        EXPECT_EQ(tile.status.kind, MediaTileInfo::Status::verified);
        const auto badge = MediaTilePainter::statusBadge(tile);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->symbol, QStringLiteral("checkmark.circle.fill"));
        EXPECT_TRUE(tile.accessibilityText().endsWith(u", copied and verified")) << tile.accessibilityText().toStdString();
    }

    // Done: the card is judged again, and its files are now ones offloaded before, dimmed and checked.
    QTest::mouseClick(completion->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] {
            return app.model->cardController().session()
                && app.model->cardController().session()->phase() == OffloadSession::Phase::ready
                && !app.model->cardController().isScanning();
        }));
    ASSERT_TRUE(waitUntil(
        [&] {
            return app.model->cardController().cardInventory()
                && app.model->cardController().cardInventory()->offloaded.size() == 2;
        }));
    app.stages->mediaStage().setScope(ListScope::offloaded);
    ASSERT_TRUE(waitUntil(
        [&] { return grid->tiles().size() == 2 && grid->tiles().first().status.kind == MediaTileInfo::Status::offloaded; },
        HangLimit::msecs));
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->tiles().size() == 2; }));
    for (const MediaTileInfo &tile : grid->tiles()) {
        EXPECT_EQ(tile.status.kind, MediaTileInfo::Status::offloaded);
        const auto badge = MediaTilePainter::statusBadge(tile);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->symbol, QStringLiteral("checkmark.circle.fill"));
        EXPECT_TRUE(tile.accessibilityText().endsWith(u", already offloaded")) << tile.accessibilityText().toStdString();
    }
    BandReading dimmed;
    ASSERT_TRUE(waitUntil(
        [&] {
            grid->viewport()->repaint();
            dimmed = readBand(*grid, 0);
            return dimmed.share > 0 && dimmed.saturation < fresh.saturation;
        }))
        << "the offloaded tile's picture is not drawn dimmed: " << dimmed.saturation << " against " << fresh.saturation;
    EXPECT_NEAR(dimmed.share, 0.25, 0.05);
    app.screenshot(QStringLiteral("offloaded"));
}
