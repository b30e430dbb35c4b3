#include "FakeThumbnailGenerator.h"

#include "ui/main/GridThumbnails.h"
#include "ui/main/ThumbnailProvider.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimeZone>
#include <QWidget>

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
    EXPECT_TRUE(grid.pictures->picture(clip, {120, 90}, 1).isNull());
    EXPECT_TRUE(grid.pictures->picture(clip, {120, 90}, 1).isNull()) << "painted again while waiting";
    ASSERT_EQ(grid.generator->requests.size(), 1);
    EXPECT_EQ(grid.generator->requests.first().pixelSize, 120);

    ASSERT_TRUE(grid.generator->answer(grid.generator->requests.first().id));
    QCoreApplication::processEvents();
    EXPECT_GE(grid.viewport.updates, 1);
    EXPECT_EQ(grid.pictures->picture(clip, {120, 90}, 1).width(), 120);
    EXPECT_EQ(grid.generator->requests.size(), 1);
}

TEST(GridThumbnails, AFileWithoutAPictureKeepsItsSymbolAndACancelledOneIsAskedAgain)
{
    Grid grid;
    // No picture is made for this kind of file: the answer comes at once and is final.
    const Clip sidecar = clipNamed(QStringLiteral("C0001M01.XML"));
    EXPECT_TRUE(grid.pictures->picture(sidecar, {120, 90}, 1).isNull());
    EXPECT_TRUE(grid.pictures->picture(sidecar, {120, 90}, 1).isNull());
    EXPECT_TRUE(grid.generator->requests.isEmpty());

    // A request voided by a new card is not taken for a file without a picture.
    const Clip still = clipNamed(QStringLiteral("B.JPG"));
    EXPECT_TRUE(grid.pictures->picture(still, {120, 90}, 1).isNull());
    grid.provider->cancelAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.pictures->picture(still, {120, 90}, 1).isNull());
    EXPECT_EQ(grid.generator->requests.size(), 2);
}

} // namespace
