#include "ui/wagon/WagonImage.h"
#include "ui/wagon/WagonLayout.h"
#include "ui/wagon/WagonPaintCache.h"
#include "ui/wagon/WagonPainter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

constexpr double width = 1100;

QImage render(const WagonFrame &frame, double scale = 2.0, double canvasWidth = width)
{
    WagonPaintCache cache;
    QImage image = WagonPainter(frame, canvasWidth).render(cache, scale).copy();
    // When asked, keep the frames for a person to look at.
    const QString folder = qEnvironmentVariable("ORVEL_WAGON_RENDERS");
    if (!folder.isEmpty() && !image.isNull()) {
        QDir().mkpath(folder);
        image.save(QStringLiteral("%1/wagon-p%2-a%3-s%4-d%5-%6x.png")
                       .arg(folder)
                       .arg(frame.progress)
                       .arg(frame.arrival)
                       .arg(frame.speed)
                       .arg(frame.distance)
                       .arg(scale));
    }
    return image;
}

// The colour at a point of the scene, given in points.
QColor at(const QImage &image, double x, double y)
{
    const double scale = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

WagonFrame still(double progress, double arrival, double distance = 0, double speed = 0)
{
    return WagonFrame{progress, distance, speed, arrival, 1000.0, false};
}

bool bluish(QColor c) { return c.blue() > c.red() + 40 && c.blue() > c.green() + 20; }
bool greenish(QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 20; }
bool warm(QColor c) { return c.red() > 200 && c.green() > 130 && c.blue() < 150; }
bool dark(QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 70; }
int brightness(QColor c) { return c.red() + c.green() + c.blue(); }

// The cabin's left window, in the scene, when the cabin stands at `offset` points from its resting place.
QPointF cabinWindow(double offset) { return {width - 1060 + offset + 931 + 48, 31.5 + 43}; }

} // namespace

TEST(WagonPainter, EveryPictureIsOursAtItsStatedProportionsAndScales)
{
    WagonPaintCache cache;
    for (const double scale : {1.0, 2.0}) {
        cache.prepare(width, scale, {});
        for (const WagonImage image : allWagonImages) {
            SCOPED_TRACE(wagonImageName(image).toStdString());
            QSvgRenderer svg(QStringLiteral(":/wagon/%1.svg").arg(wagonImageName(image)));
            ASSERT_TRUE(svg.isValid());
            EXPECT_EQ(svg.viewBoxF().size(), wagonImageSize(image));
            const WagonSprite &sprite = cache.sprite(image);
            EXPECT_EQ(sprite.image.width(), int(std::ceil(wagonImageSize(image).width() * scale - 1e-9)));
            EXPECT_FALSE(sprite.pieces.empty()) << "nothing drawn";
        }
    }
}

TEST(WagonPainter, AtTheStartTheWagonStandsAtEighteenWithAShortBlueTrail)
{
    const QImage image = render(still(0, 0));
    ASSERT_EQ(image.size(), QSize(2200, 224));
    // The trail runs to 10 points past the wagon's left edge: 28 points; beyond it, the bare road.
    EXPECT_TRUE(bluish(at(image, 8, 97.9)));
    EXPECT_FALSE(bluish(at(image, 40, 97.9)));
    // The wagon's rust-red lower body, 40 points into the wagon, at its left edge of 18.
    const QColor body = at(image, 18 + 2 + 38, 58 + 19);
    EXPECT_NEAR(body.red(), 0xA9, 12);
    EXPECT_NEAR(body.green(), 0x5E, 12);
    EXPECT_NEAR(body.blue(), 0x37, 12);
    // Just left of it, no body.
    EXPECT_NE(at(image, 18 + 0.5, 58 + 19), body);
    // No cabin this far from the end: the cabin's window is plain scenery.
    EXPECT_FALSE(warm(at(image, cabinWindow(0).x(), cabinWindow(0).y())));
}

TEST(WagonPainter, NearTheEndTheCabinSlidesInUnlit)
{
    const double offset = *WagonLayout::cabinOffset(0.95);
    const QImage image = render(still(0.95, 0));
    const QPointF window = cabinWindow(offset);
    EXPECT_TRUE(dark(at(image, window.x(), window.y())));
    // The wagon's left edge has moved along: 18 + 864 × 0.95.
    const double wagonX = WagonLayout::wagonX(0.95, width);
    EXPECT_NEAR(at(image, wagonX + 40, 77).red(), 0xA9, 12);
    EXPECT_TRUE(bluish(at(image, wagonX - 100, 97.9)));
}

TEST(WagonPainter, ArrivalLightsTheCabinTurnsTheTrailGreenAndDimsTheBeam)
{
    const QImage unlit = render(still(1, 0));
    const QImage lit = render(still(1, 1));
    const QPointF window = cabinWindow(0);
    // The cabin stands with its left edge 129 points from the right.
    EXPECT_TRUE(dark(at(unlit, window.x(), window.y())));
    EXPECT_TRUE(warm(at(lit, window.x(), window.y())));
    EXPECT_TRUE(bluish(at(unlit, 300, 97.9)));
    EXPECT_TRUE(greenish(at(lit, 300, 97.9)));
    // The headlight beam, just ahead of the wagon: bright before, a faint trace after.
    const double beamX = WagonLayout::wagonX(1, width) + 93 + 12;
    EXPECT_GT(brightness(at(unlit, beamX, 82)), brightness(at(lit, beamX, 82)) + 30);
    // The extra stars come out in the right-hand sky.
    int brighter = 0;
    for (int x = int(width) - 520; x < int(width); ++x)
        for (int y = 2; y < 38; ++y)
            brighter += brightness(at(lit, x, y)) > brightness(at(unlit, x, y)) + 60;
    EXPECT_GT(brighter, 20);
}

TEST(WagonPainter, TopEdgeCarriesAHairline)
{
    const QImage image = render(still(0.3, 0));
    EXPECT_GT(at(image, 200, 0).red(), at(image, 200, 1).red() + 10);
}

TEST(WagonPainter, SpeedAddsSpeedLinesDustAndBlurOnlyWhenAnimated)
{
    const double progress = 0.5;
    const double wagonX = WagonLayout::wagonX(progress, width);
    const QImage standing = render(still(progress, 0, 5000, 0));
    const QImage moving = render(still(progress, 0, 5000, 1));
    WagonFrame animatedFrame = still(progress, 0, 5000, 1);
    animatedFrame.animated = true;
    const QImage animated = render(animatedFrame);
    // The speed lines, behind the wagon.
    EXPECT_GT(brightness(at(moving, wagonX - 20, 66)), brightness(at(standing, wagonX - 20, 66)) + 20);
    // Dust trails behind the wagon at road level only when animated.
    int dusty = 0;
    for (double x = wagonX - 25; x < wagonX + 15; x += 0.5)
        for (double y = 86; y < 96; y += 0.5)
            dusty += brightness(at(animated, x, y)) > brightness(at(moving, x, y)) + 6;
    EXPECT_GT(dusty, 20);
    // The foreground is smeared: its edges soften, so the moving frame differs from the standing one there.
    int softened = 0;
    for (double x = 0; x < width; x += 0.5)
        softened += at(moving, x, 110) != at(standing, x, 110);
    EXPECT_GT(softened, 100);
}

TEST(WagonPainter, AnimatedArrivalAddsSmokeAndFireflies)
{
    const QImage still1 = render(still(1, 1));
    WagonFrame frame = still(1, 1);
    frame.animated = true;
    const QImage animated = render(frame);
    // Smoke rises from the chimney, in the cabin's space at 1012.7, 37 and above.
    int changed = 0;
    for (double x = width - 1060 + 995; x < width - 1060 + 1025; x += 0.5)
        for (double y = 5; y < 40; y += 0.5)
            changed += at(animated, x, y) != at(still1, x, y);
    EXPECT_GT(changed, 30);
}

TEST(WagonPainter, ANarrowOrEmptyCanvas)
{
    WagonPaintCache cache;
    EXPECT_TRUE(WagonPainter(still(0.5, 0), 0).render(cache, 2).isNull());
    EXPECT_TRUE(WagonPainter(still(0.5, 0), -40).render(cache, 2).isNull());
    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::red);
    {
        QPainter p(&target);
        WagonPainter(still(0.5, 0), 0).paint(p, cache);
    }
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::red));
    // Narrower than the scenery's tiles: the first tile of each band is still drawn.
    const QImage narrow = render(still(0, 0), 1, 300);
    ASSERT_EQ(narrow.size(), QSize(300, 112));
    EXPECT_TRUE(dark(at(narrow, 150, 86)));
}

TEST(WagonPainter, ANegativeDistanceStillCoversTheWholeWidth)
{
    for (const double distance : {-1.0, -777.7, -123456.0}) {
        SCOPED_TRACE(distance);
        const QImage image = render(still(0.4, 0, distance));
        // Below the tree line every band reaches both edges: dark ground, not the bare sky.
        EXPECT_TRUE(dark(at(image, 0, 86)));
        EXPECT_TRUE(dark(at(image, width - 0.5, 86)));
    }
}

TEST(WagonPainter, PaintsAtThePaintersScale)
{
    WagonPaintCache cache;
    QImage target(2200, 224, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    target.fill(Qt::red);
    {
        QPainter p(&target);
        WagonPainter(still(0.5, 0), width).paint(p, cache);
    }
    EXPECT_EQ(cache.scale(), 2.0);
    EXPECT_NE(target.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_NE(target.pixelColor(2199, 223), QColor(Qt::red));
}
