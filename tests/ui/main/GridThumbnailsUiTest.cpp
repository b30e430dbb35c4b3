#include "FakeThumbnailGenerator.h"
#include "MediaStageFixture.h"

#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/GridThumbnails.h"
#include "ui/main/MediaThumbnail.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "ui/theme/Easing.h"
#include "ui/theme/ThemeTestSupport.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

Clip clipNamed(const QString &name)
{
    Clip clip;
    clip.url = QStringLiteral("/media/card/DCIM/") + name;
    clip.relativePath = QStringLiteral("DCIM/") + name;
    clip.size = 4096;
    clip.modificationDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    return clip;
}

// Paints of the grid, counted.
class CountingViewport : public QWidget
{
public:
    int updates = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++updates;
        return QWidget::event(event);
    }
};

struct Grid
{
    FakeThumbnailGenerator *generator = nullptr;
    std::unique_ptr<ThumbnailProvider> provider;
    CountingViewport viewport;
    std::unique_ptr<GridThumbnails> pictures;

    Grid()
    {
        auto owned = std::make_unique<FakeThumbnailGenerator>();
        generator = owned.get();
        provider = std::make_unique<ThumbnailProvider>(std::move(owned));
        pictures = std::make_unique<GridThumbnails>(*provider, &viewport);
        viewport.show();
    }
};

TEST(GridThumbnails, APaintedTileAsksOnceAndIsPaintedAgainWithItsPicture)
{
    Grid grid;
    const Clip clip = clipNamed(QStringLiteral("A.JPG"));
    EXPECT_TRUE(grid.pictures->picture(clip, {120, 90}, 1).pixmap.isNull());
    EXPECT_TRUE(grid.pictures->picture(clip, {120, 90}, 1).pixmap.isNull()) << "painted again while waiting";
    ASSERT_EQ(grid.generator->requests.size(), 1);
    EXPECT_EQ(grid.generator->requests.first().pixelSize, 120);

    ASSERT_TRUE(grid.generator->answer(grid.generator->requests.first().id));
    QCoreApplication::processEvents();
    EXPECT_GE(grid.viewport.updates, 1);
    EXPECT_EQ(grid.pictures->picture(clip, {120, 90}, 1).pixmap.width(), 120);
    EXPECT_EQ(grid.generator->requests.size(), 1);
}

TEST(GridThumbnails, AFileWithoutAPictureKeepsItsSymbolAndACancelledOneIsAskedAgain)
{
    Grid grid;
    // No picture is made for this kind of file: the answer comes at once and is final.
    const Clip sidecar = clipNamed(QStringLiteral("C0001M01.XML"));
    EXPECT_TRUE(grid.pictures->picture(sidecar, {120, 90}, 1).pixmap.isNull());
    EXPECT_TRUE(grid.pictures->picture(sidecar, {120, 90}, 1).pixmap.isNull());
    EXPECT_TRUE(grid.generator->requests.isEmpty());

    // A request voided by a new card is not taken for a file without a picture.
    const Clip still = clipNamed(QStringLiteral("B.JPG"));
    EXPECT_TRUE(grid.pictures->picture(still, {120, 90}, 1).pixmap.isNull());
    grid.provider->cancelAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.pictures->picture(still, {120, 90}, 1).pixmap.isNull());
    EXPECT_EQ(grid.generator->requests.size(), 2);
}

} // namespace

namespace {

// Makes pictures only when the test says a decode has ended, and notes, as each one starts, whether its row is on
// screen. A cancelled picture answers on the next turn of the loop with nothing, as the decoders' stop does.
class WatchingGenerator final : public ThumbnailGenerator
{
public:
    std::function<bool(const QString &path)> onScreen;
    QStringList started;
    QStringList startedOffScreen;
    QList<std::pair<int, Done>> running; // oldest first
    QHash<int, int> sizes;

    void generate(int requestID, const QString &path, int pixelSize, Done done) override
    {
        started << path;
        if (!onScreen(path))
            startedOffScreen << path;
        sizes.insert(requestID, pixelSize);
        running.append({requestID, std::move(done)});
    }
    void cancel(int requestID) override
    {
        for (qsizetype i = 0; i < running.size(); ++i) {
            if (running.at(i).first != requestID)
                continue;
            Done done = std::move(running[i].second);
            running.removeAt(i);
            QTimer::singleShot(0, [done = std::move(done)] { done(QImage()); });
            return;
        }
    }
    // The oldest decode running ends with its picture; false when none runs.
    bool finishOldest()
    {
        if (running.isEmpty())
            return false;
        auto [id, done] = running.takeFirst();
        done(FakeThumbnailGenerator::pictureFor(sizes.value(id)));
        return true;
    }
};

} // namespace

// The list of a large card with thumbnails, wired to the provider as the main window wires it, scrolled from top to
// bottom while pictures take their time: a picture whose row went off screen before its turn is never made, and once
// the scroll stops, the rows on screen get theirs.
TEST(GridThumbnails, RowsScrolledPastNeverStartADecode)
{
    MediaStageFixture f;
    CardInventory inventory;
    for (int i = 0; i < 2000; ++i)
        inventory.newClips.append(TestCard::clip(u"DCIM/100MSDCF/DSC%1.JPG"_s.arg(i, 5, 10, QChar(u'0')), 8'000'000, 1, i % 60));
    f.host.appSettings.setMediaLayout(MediaLayout::list);
    f.host.appSettings.setShowListThumbnails(true);
    f.openCard(inventory);
    ClipsListView *list = f.view->list();
    const QString root = TestCard::card().url + u'/';
    auto owned = std::make_unique<WatchingGenerator>();
    WatchingGenerator &generator = *owned;
    generator.onScreen = [&](const QString &path) {
        const int row = list->listModel()->rowOf(path.mid(root.size()));
        return row >= 0 && list->visualRect(list->listModel()->index(row)).intersects(list->viewport()->rect());
    };
    ThumbnailProvider provider(std::move(owned));
    GridThumbnails pictures(provider, list->viewport());
    list->rowDelegate()->setPictures(
        [&pictures](const Clip &clip, const QSize &size, qreal scale) { return pictures.picture(clip, size, scale); });
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), HangLimit::msecs));
    QCoreApplication::processEvents();
    ASSERT_FALSE(generator.started.isEmpty());

    // One decode ends at each step of the scroll.
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20 * list->viewport()->height());
    for (int value = 0; value < bar->maximum(); value += list->viewport()->height() / 3) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        generator.finishOldest();
        QCoreApplication::processEvents();
    }
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const qsizetype startedBeforeStop = generator.started.size();
    // Stopped: the decodes end one after another until nothing is left to make.
    ASSERT_TRUE(waitUntil([&] {
        while (generator.finishOldest())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return generator.running.isEmpty() && pictures.pendingRequests() == 0;
    }));
    EXPECT_EQ(generator.startedOffScreen.size(), 0)
        << " of " << generator.started.size() << " decodes started off screen, the first "
        << generator.startedOffScreen.value(0).toStdString();
    EXPECT_GT(generator.started.size(), startedBeforeStop) << "the rows on screen at the bottom got no pictures";
}

// A row's picture that had to be waited for fades in over its symbol in 0.2 seconds on an ease-out, as a tile's does;
// a picture the provider already has shows at once, and with reduced motion every picture does.
TEST(GridThumbnails, ARowsPictureThatArrivesFadesInOverItsSymbol)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        CardInventory inventory;
        for (int i = 0; i < 3; ++i)
            inventory.newClips.append(
                TestCard::clip(u"DCIM/100MSDCF/DSC%1.JPG"_s.arg(i, 5, 10, QChar(u'0')), 8'000'000, 1, i));
        f.host.appSettings.setMediaLayout(MediaLayout::list);
        f.host.appSettings.setShowListThumbnails(true);
        f.openCard(inventory);
        ClipsListView *list = f.view->list();
        auto owned = std::make_unique<FakeThumbnailGenerator>();
        FakeThumbnailGenerator &generator = *owned;
        ThumbnailProvider provider(std::move(owned));
        GridThumbnails pictures(provider, list->viewport());
        list->rowDelegate()->setPictures([&pictures](const Clip &clip, const QSize &size, qreal scale) {
            return pictures.picture(clip, size, scale);
        });
        theme.show(*f.view, QSize(720, 760));
        theme.run(2.0); // the rows' entrance is over
        QCoreApplication::processEvents();
        const Clip clip = list->listModel()->item(0).clip;
        const auto opacity = [&] { return pictures.picture(clip, ClipsRowDelegate::pictureRequest, 1).opacity; };
        // The middle of the row's picture frame.
        const QRect row = list->visualRect(list->listModel()->index(0));
        const QPoint centre(row.left() + 10 + ClipsRowDelegate::pictureFrame.width() / 2, row.center().y());
        const QColor symbol = pixelAt(snapshot(*list->viewport()), centre);
        ASSERT_TRUE(generator.answer(generator.requestOf(clip.url)));

        EXPECT_EQ(opacity(), reduced ? 1.0 : 0.0) << "the picture came at once";
        theme.step(MediaThumbnailLoader::fadeSeconds / 2);
        EXPECT_NEAR(opacity(), reduced ? 1.0 : Easing::easeOut(0.5), 1e-9);
        const QColor half = pixelAt(snapshot(*list->viewport()), centre);
        theme.step(MediaThumbnailLoader::fadeSeconds / 2);
        EXPECT_EQ(opacity(), 1.0);
        const QColor picture = pixelAt(snapshot(*list->viewport()), centre);
        EXPECT_FALSE(colorNear(symbol, picture, 4)) << "the picture is not drawn";
        EXPECT_EQ(colorNear(half, picture, 2), reduced) << "the picture did not fade in";
        EXPECT_FALSE(colorNear(half, symbol, 2)) << "the picture came late";
        EXPECT_FALSE(theme.animating());

        // A list made again takes the picture from the provider's cache: at once.
        GridThumbnails again(provider, list->viewport());
        EXPECT_EQ(again.picture(clip, ClipsRowDelegate::pictureRequest, 1).opacity, 1.0);
        EXPECT_FALSE(again.picture(clip, ClipsRowDelegate::pictureRequest, 1).pixmap.isNull());
    }
}
