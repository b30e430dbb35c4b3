// The grid's pictures while a card is copied, in the window the application assembles: the view follows the copy, and
// the tiles it is about to reach have their pictures made after those in view and before they come into view.
#include "CardApp.h"
#include "app/AppModel.h"
#include "app/ModelFixture.h"
#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/MediaTilePainter.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int photoCount = 150;
constexpr int heldAt = 80;

QByteArray smallJpeg(int i)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

TEST(PicturesWhileCopying, TheTilesAheadOfTheCopyGetTheirPicturesAfterThoseInViewAndBeforeTheyComeIn)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 1; i <= photoCount; ++i)
        card.write(u"DCIM/100MSDCF/DSC%1.JPG"_s.arg(i, 5, 10, QLatin1Char('0')), smallJpeg(i));
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), [&](AppModel &model) {
                        quietRunInto(destination.path(), u"Pictures"_s)(model);
                        model.settings().setMediaLayout(MediaLayout::grid);
                    }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), u"PHOTOS"_s);
    auto *media = app.window->findChild<ClipsStageView *>(u"mediaStage"_s);
    ASSERT_TRUE(media);
    MediaStageGrid &grid = *media->grid();
    ASSERT_TRUE(waitUntil(
        [&] {
            return app.showsScannedCard(card.root(), 0) && grid.isVisible() && grid.count() == photoCount
                && !app.stages->mediaStage().itemsPending();
        }));

    // The copy is held at a photo in the middle of the card: read after the scan, it is a pipe.
    const QString held = card.root() + u'/' + grid.tileID(heldAt);
    ASSERT_TRUE(QFile::remove(held));
    ASSERT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0600), 0);

    // Every request let through while the copy runs: a tile ahead of the view is never let through while a tile in
    // view still waits.
    ThumbnailProvider &provider = app.stages->thumbnails();
    const OffloadSession *session = nullptr;
    int aheadStarted = 0;
    QObject::connect(&provider, &ThumbnailProvider::requestStarted, &grid, [&](const QString &path) {
        if (!session || session->phase() != OffloadSession::Phase::running)
            return;
        const QString id = path.mid(card.root().size() + 1);
        if (grid.indexOf(id) <= grid.shownRange().second)
            return;
        ++aheadStarted;
        EXPECT_NE(provider.limiter().lowestWaitingRank(), std::optional<int>(0))
            << id.toStdString() << " ahead of the view started while a tile in view waited";
    });

    int writer = -1;
    constexpr int closed = -2;
    // Should an assertion end the test early, a copy waiting on the pipe is let go, so that the application can end.
    const auto releasePipe = qScopeGuard([&] {
        if (writer == closed)
            return;
        if (writer < 0)
            writer = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    });
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs));
    session = app.model->cardController().session().get();
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitUntil(
        [&] {
            writer = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        },
        HangLimit::copyMsecs))
        << "the copy never reached the held photo";
    ASSERT_EQ(session->phase(), OffloadSession::Phase::running);

    // The view has come to the held photo; every other tile in view shows its picture (a pipe has none), and the
    // tiles of the next screen below it, which the copy reaches next, have theirs made already.
    const auto heldInView = [&] {
        const auto [first, last] = grid.shownRange();
        return first <= heldAt && heldAt <= last;
    };
    ASSERT_TRUE(waitUntil(heldInView)) << "the grid did not follow the copy";
    const auto inViewPictured = [&] {
        const auto [first, last] = grid.shownRange();
        for (int i = first; i <= last; ++i)
            if (i != heldAt && grid.tileState(grid.tileID(i)).thumbnail.isNull())
                return false;
        return true;
    };
    const qreal scale = grid.viewport()->devicePixelRatioF();
    const auto aheadMade = [&] {
        const auto [first, last] = grid.shownRange();
        for (int i = last + 1; i <= std::min(photoCount - 1, last + (last - first + 1)); ++i) {
            const MediaTileInfo tile = grid.tile(i);
            if (provider.cachedImage(ThumbnailKey::of(tile.clip, MediaTilePainter::thumbnailPoints, scale)).isNull())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(waitUntil([&] { return heldInView() && inViewPictured(); }))
        << "a tile in view kept its placeholder while the copy was held";
    EXPECT_TRUE(waitUntil([&] { return heldInView() && aheadMade(); }))
        << "the tiles the copy reaches next had no picture made";
    EXPECT_GT(aheadStarted, 0);

    // The held photo ends short and fails; the rest are copied.
    ::close(writer);
    writer = closed;
    ASSERT_TRUE(app.waitForCompletion(HangLimit::copyMsecs));
    EXPECT_EQ(session->summary()->copied, photoCount - 1);
}
