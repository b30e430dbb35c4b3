/*
 * Writes photos, clips and placeholder files into a temporary card tree, describes them as tiles
 * in assorted states, and shows them in a grid fed by a thumbnail provider. The test then polls
 * the provider's cache for each expected picture, waits until those tiles are fully opaque, and
 * only then grabs the grid. Tiles are later looked up by position, so the order in which they are
 * added is part of the test.
 */
#include "decoding/DngFixture.h"
#include "decoding/MediaFixtures.h"
#include "ui/main/MediaTileGrid.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// A card as a photographer brings it home, drawn by the real provider with the real decoders: every tile that can
// have a picture gets one, at the size it is drawn. With ORVEL_SCREENSHOT_DIR set, the grid is also saved there.
namespace {

using namespace MediaFixtures;

// Paints a sky, a sun and three ridges whose colours and shapes depend on the variant alone, so
// each variant gives the same picture on every run and differs from its neighbours.
QImage landscape(int width, int height, int variant)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    // Hues must stay below 360, hence the remainder: variant 7 gives 200 + 175 = 375, which wraps
    // to 15.
    sky.setColorAt(0, QColor::fromHsv((200 + variant * 25) % 360, 150, 230));
    sky.setColorAt(1, QColor::fromHsv((30 + variant * 20) % 360, 90, 250));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 230, 160));
    painter.drawEllipse(QPointF(width * (0.25 + 0.1 * variant), height * 0.3), height * 0.08, height * 0.08);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath ridge;
        ridge.moveTo(0, height);
        for (int x = 0; x <= 10; ++x)
            ridge.lineTo(width * x / 10.0,
                         height * (0.45 + 0.12 * layer + 0.08 * std::sin(x * (1.3 + variant * 0.4) + layer)));
        ridge.lineTo(width, height);
        painter.setBrush(QColor::fromHsv((140 + variant * 30 + layer * 10) % 360, 90 + layer * 40, 150 - layer * 35));
        painter.drawPath(ridge);
    }
    return image;
}

// The file must already exist, because its size and modification date are read from disk here. The
// path has to lie under the root: root/DCIM/100CANON/IMG_4821.JPG gives the relative path
// DCIM/100CANON/IMG_4821.JPG. The detail is plain display text, so the sizes it mentions need not
// match the real file.
MediaTileInfo tile(const QString &path, const QString &root, const QString &name, const QString &detail,
                   MediaTileInfo::Status status = {})
{
    MediaTileInfo info;
    info.clip.url = path;
    info.clip.relativePath = QDir(root).relativeFilePath(path);
    info.clip.size = QFileInfo(path).size();
    info.clip.modificationDate = QFileInfo(path).lastModified();
    info.name = name;
    info.detail = detail;
    info.status = status;
    return info;
}

TEST(MediaTileScreenshot, ARealCardGetsRealThumbnails)
{
    TestTree card;
    using S = MediaTileInfo::Status;
    QList<MediaTileInfo> tiles;
    const QString root = card.root();
    // The returned pointer is good only until the next add, since appending may move the list's
    // storage. Each caller therefore finishes its changes before adding another tile.
    auto add = [&](MediaTileInfo info) { tiles.append(info); return &tiles.last(); };

    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(4821 + i);
        // Saving an image does not create folders, so this one has to exist first.
        QDir().mkpath(card.path(QStringLiteral("DCIM/100CANON")));
        landscape(1800, 1200, i).save(card.path(name), "JPEG", 88);
        // The number is padded to three digits, so i = 0 pairs IMG_4821.JPG with
        // 20241214_Dolomites_001.JPG. Only that first photo is marked verified.
        add(tile(card.path(name), root, QStringLiteral("20241214_Dolomites_%1.JPG").arg(i + 1, 3, 10, QLatin1Char('0')),
                 QFileInfo(name).fileName() + QStringLiteral(" · 412 KB"), i == 0 ? S{S::verified} : S{}));
    }
    // The stills that the clips are encoded from live in a tree of their own, so they do not end
    // up among the card's files.
    TestTree scratch;
    const QString view = scratch.path(QStringLiteral("view.png"));
    landscape(1280, 720, 4).save(view, "PNG");
    const QString dusk = scratch.path(QStringLiteral("dusk.png"));
    landscape(1280, 720, 5).save(dusk, "PNG");
    // These are ffmpeg options; -g 25 puts a keyframe at least every 25 frames.
    const QStringList h264Codec{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25")};
    const QString dng = card.write(QStringLiteral("DCIM/100CANON/IMG_4824.DNG"), DngFixture::make(landscape(960, 640, 3)));
    add(tile(dng, root, QStringLiteral("20241214_Dolomites_004.DNG"), QStringLiteral("IMG_4824.DNG · 24 MB"),
             S::copyingAt(0.42)))
        ->sidecars = 1;
    const QString clip = clipOf(card, QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"), view, 4, h264Codec);
    MediaTileInfo *mp4Tile = add(tile(clip, root, QStringLiteral("20241214_Dolomites_005.MP4"),
                                    QStringLiteral("C0001.MP4 · 1.2 GB"), S{S::pending}));
    // The length shown on the tile is assigned by hand, not measured from the encoded clip.
    mp4Tile->duration = 72.4;
    mp4Tile->sidecars = 1;
    const QString prores = clipOf(card, QStringLiteral("CLIPS/A001C003_241214.MOV"), dusk, 3,
                                  {QStringLiteral("-c:v"), QStringLiteral("prores_ks")});
    MediaTileInfo *mov = add(tile(prores, root, QStringLiteral("A001C003_241214.MOV"),
                                  QStringLiteral("A001C003_241214.MOV"), S{S::offloaded}));
    mov->duration = 8;
    // Filler bytes stand in for the camera file, so there is nothing to decode and the tile has to
    // keep its symbol.
    const QString braw = card.write(QStringLiteral("BRAW/A002_12141533_C001.braw"), QByteArray(4096, 'b'));
    add(tile(braw, root, QStringLiteral("A002_12141533_C001.braw"), QStringLiteral("Copy missing"), S{S::missing}));
    const QString shortClip = clipOf(card, QStringLiteral("PRIVATE/M4ROOT/CLIP/C0002.MP4"), dusk, 1, h264Codec);
    MediaTileInfo *skipped =
        add(tile(shortClip, root, QStringLiteral("C0002.MP4"), QStringLiteral("2.1 MB"), S{S::skipped}));
    skipped->duration = 1;
    const QString wav = card.write(QStringLiteral("ZOOM/ZOOM0001.WAV"), QByteArray(8192, 'w'));
    add(tile(wav, root, QStringLiteral("20241214_Dolomites_006.WAV"), QStringLiteral("ZOOM0001.WAV · 48 MB")))
        ->isReoffload = true;
    MediaTileInfo *included = add(tile(shortClip, root, QStringLiteral("Project_Camera_007.MP4"),
                                       QStringLiteral("C0002.MP4 · 2.1 MB")));
    // This tile reuses the file of the skipped one. The suffix keeps their relative paths
    // distinct, while the url still leads to the real clip.
    included->clip.relativePath += QStringLiteral("#2");
    included->duration = 1;
    included->isIncludedShort = true;
    included->isPlaceholderName = true;

    // These fill positions 10 to 14, with variants 6 to 10 and names numbered 007 to 011. The
    // folder already exists from the first loop.
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(4830 + i);
        landscape(1800, 1200, 6 + i).save(card.path(name), "JPEG", 88);
        add(tile(card.path(name), root, QStringLiteral("20241214_Dolomites_%1.JPG").arg(7 + i, 3, 10, QLatin1Char('0')),
                 QFileInfo(name).fileName() + QStringLiteral(" · 398 KB")));
    }

    // Declared before the grid, which is given its address, so it is destroyed after the grid.
    ThumbnailProvider provider;
    MediaTileGrid grid(&provider);
    grid.resize(960, 470);
    grid.setTiles(tiles);
    // Selection goes by relative path, here that of the second photo.
    grid.setSelection({tiles.at(1).clip.relativePath});
    grid.show();

    // Every file that can have a picture gets one; the others keep their symbol.
    const QList<int> withPictures{0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14};
    // Positions 6 and 8 are left out of the list: the BRAW and WAV files made of filler bytes. A
    // tile inserted earlier would shift all the numbers after it.
    for (int index : withPictures) {
        const MediaTileInfo &info = tiles.at(index);
        const ThumbnailKey key = ThumbnailKey::of(info.clip, 180, grid.viewport()->devicePixelRatioF());
        // The decoders run below everything else on the machine, which a busy one holds back for long: the limit only
        // names a picture that never comes.
        EXPECT_TRUE(waitUntil([&] { return !provider.cachedImage(key).isNull(); }))
            << qPrintable(info.clip.url);
        // A null image measures 0 by 0 and would pass here, so a missing picture is reported by
        // the check above instead.
        EXPECT_LE(std::max(provider.cachedImage(key).width(), provider.cachedImage(key).height()), key.pixelSize());
    }
    EXPECT_TRUE(provider.cachedImage(ThumbnailKey::of(tiles.at(6).clip, 180, 1)).isNull()); // braw
    // Every picture has faded in before the shot is taken.
    EXPECT_TRUE(waitUntil([&] {
        // A picture in the cache may still be fading in on its tile, so the opacity is asked of
        // the grid and not of the provider.
        return std::all_of(withPictures.cbegin(), withPictures.cend(),
                           [&](int index) { return grid.tileState(grid.tileID(index)).thumbnailOpacity == 1; });
    }));
    const QImage shot = grid.grab().toImage();
    const QByteArray folder = qgetenv("ORVEL_SCREENSHOT_DIR");
    // An unset variable and an empty one both end up here as an empty value, and nothing is saved.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/media-tiles.png")));
    }
}

} // namespace
