/*
 * These tests check the burst and the drawn checkmark that mark a completion, along with the path
 * the tick is drawn from. Timing runs on a frozen theme clock: a test shows the widget, steps the
 * clock by set amounts, and reads its progress or scale. Some tests also render the widget to an
 * image, to check that pixels appear or vanish along with the numbers. The pose and shape tests
 * need no clock, because they call functions of a fraction or a rectangle.
 */
#include "ui/theme/CheckmarkShape.h"
#include "ui/theme/CompletionBurst.h"
#include "ui/theme/DrawnCheckmark.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// True when every pixel is fully transparent. Colour is ignored, as it can't be seen at zero
// alpha.
bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    // Leaving out the window background flag keeps Qt from filling in the widget's background, so
    // only what the widget paints ends up in the image.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(CompletionBurst, PosesRunFromTheStartToTheInvisibleEnd)
{
    EXPECT_EQ(CompletionBurst::pose(0), (CompletionBurst::Pose{0.55, 3, 0.7, 8, 14, 0.9}));
    EXPECT_EQ(CompletionBurst::pose(1), (CompletionBurst::Pose{0, 0.5, 2.1, 4, 32, 0}));
    // Halfway between the ring's 0.7 at the start and 2.1 at the end.
    EXPECT_DOUBLE_EQ(CompletionBurst::pose(0.5).ringScale, 1.4);
    EXPECT_EQ(CompletionBurst::particleAngle(0), 22.5);
    // Particles stand 45 degrees apart, starting at 22.5: 22.5 + 7 × 45 = 337.5.
    EXPECT_EQ(CompletionBurst::particleAngle(7), 337.5);
}

TEST(CompletionBurst, PlaysOnceAfterATenthOfASecondAndIsGoneAfter085Seconds)
{
    FrozenTheme theme;
    QWidget host;
    auto *burst = new CompletionBurst(QColor(0x40, 0x9B, 0xFF), &host);
    EXPECT_TRUE(burst->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(burst->size(), QSize(CompletionBurst::extent, CompletionBurst::extent));
    theme.show(host, {80, 80});
    theme.step(0.1);
    EXPECT_EQ(burst->progress(), 0.0);
    // The starting pose is already drawn during the delay, although progress is still 0.
    EXPECT_FALSE(blank(render(*burst)));
    theme.step(0.3);
    EXPECT_GT(burst->progress(), 0.5); // eased out: most of the way early
    // The steps add up to 0.1 + 0.3 + 0.45 = 0.85 seconds, the delay plus a run of 0.75.
    theme.step(0.45);
    EXPECT_EQ(burst->progress(), 1.0);
    EXPECT_TRUE(blank(render(*burst)));
    EXPECT_FALSE(theme.animating());

    // Back on screen with its state kept, it shows nothing and plays nothing.
    burst->hide();
    burst->show();
    EXPECT_FALSE(theme.animating());
    EXPECT_TRUE(blank(render(*burst)));
}

TEST(CompletionBurst, ClicksReachTheControlUnderneath)
{
    FrozenTheme theme;
    QWidget host;
    auto *button = new QPushButton(QStringLiteral("Done"), &host);
    button->setGeometry(0, 0, 80, 80);
    auto *burst = new CompletionBurst(Qt::blue, &host);
    burst->move(0, 0);
    theme.show(host, {80, 80});
    QSignalSpy clicked(button, &QPushButton::clicked);
    // QTest sends the click straight to the widget it is given, so childAt has to choose the
    // target as a real click would. It passes over widgets that are transparent for mouse events,
    // such as the burst. The button sits at the host's origin, so the same point fits both.
    QTest::mouseClick(host.childAt(40, 40), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(host.childAt(40, 40), button);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(CheckmarkShape, RunsThroughItsThreePoints)
{
    const QPainterPath path = CheckmarkShape::path(QRectF(0, 0, 100, 100));
    ASSERT_EQ(path.elementCount(), 3);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 56));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(37, 90));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(100, 10));
    // Half its length ends on the second stroke; all of it is the whole path.
    const QPainterPath half = CheckmarkShape::trimmed(QRectF(0, 0, 100, 100), 0.5);
    // The strokes are about 50 and 102 long, so half the total, about 76, reaches past the corner
    // and some 26 into the second stroke. The corner therefore stays in the path.
    EXPECT_EQ(half.elementCount(), 3);
    EXPECT_EQ(QPointF(half.elementAt(1)), QPointF(37, 90));
    EXPECT_EQ(CheckmarkShape::trimmed(QRectF(0, 0, 100, 100), 1).currentPosition(), QPointF(100, 10));
    // Nothing is drawn at zero, but the starting point remains as a single element.
    EXPECT_EQ(CheckmarkShape::trimmed(QRectF(0, 0, 100, 100), 0).elementCount(), 1);
}

TEST(DrawnCheckmark, AThirtyPointMarkIsStrokedThreeWideInItsCentredSquare)
{
    const QRectF tick = DrawnCheckmark::tickRect(30);
    // The tick is 12.6 wide in a mark of 30, which leaves (30 − 12.6) / 2 = 8.7 on either side.
    EXPECT_NEAR(tick.left(), 8.7, 1e-9);
    EXPECT_NEAR(tick.width(), 12.6, 1e-9);
    EXPECT_EQ(tick.center(), QPointF(15, 15));
    EXPECT_EQ(DrawnCheckmark::tickWidth(30), 3);
}

TEST(DrawnCheckmark, PopsOnASpringAndDrawsItsTickBetween022And062Seconds)
{
    FrozenTheme theme;
    QWidget host;
    auto *check = new DrawnCheckmark(QBrush(Qt::blue), Qt::white, 30, &host);
    theme.show(host, {30, 30});
    EXPECT_EQ(check->discScale(), 0.6);
    double largest = 0;
    // The scale is sampled at every frame because a single long step could jump over the spring's
    // peak.
    for (int frame = 1; frame <= 13; ++frame) { // to 0.22 s at 60 frames a second
        theme.step(1.0 / 60.0);
        largest = std::max(largest, check->discScale());
    }
    // Thirteen frames make about 0.217 seconds, just short of the tick's start.
    EXPECT_EQ(check->drawnFraction(), 0.0);
    theme.step(0.2);
    // At about 0.417 seconds just under half of the tick's 0.4 seconds has passed, so more than
    // half drawn means that it starts fast and slows down.
    EXPECT_GT(check->drawnFraction(), 0.5);
    EXPECT_LT(check->drawnFraction(), 1.0);
    for (int frame = 0; frame < 30; ++frame) {
        theme.step(1.0 / 60.0);
        largest = std::max(largest, check->discScale());
    }
    EXPECT_EQ(check->drawnFraction(), 1.0);
    EXPECT_GT(largest, 1.02); // it overshoots and settles
    theme.run(0.5);
    EXPECT_EQ(check->discScale(), 1.0);
    EXPECT_FALSE(theme.animating());
    // The mark's corner is white on the blue disc.
    const QImage image = render(*check);
    EXPECT_EQ(image.pixelColor(2, 15), QColor(Qt::blue));
    // The corner lies near (13.4, 20), and the stroke is 3 wide, so this pixel falls inside it.
    EXPECT_EQ(image.pixelColor(14, 19), QColor(Qt::white));
}

TEST(DrawnCheckmark, WithReducedMotionTheWholeMarkShowsAtOnce)
{
    DesktopAppearance reduced;
    reduced.reducedMotion = true;
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, reduced);
    QWidget host;
    auto *check = new DrawnCheckmark(QBrush(Qt::blue), Qt::white, 30, &host);
    theme.show(host, {30, 30});
    // Checked right after showing, without a step of the clock, so nothing may depend on a first
    // frame.
    EXPECT_EQ(check->discScale(), 1.0);
    EXPECT_EQ(check->drawnFraction(), 1.0);
    EXPECT_FALSE(theme.animating());
    const QImage image = render(*check);
    EXPECT_EQ(image.pixelColor(1, 15), QColor(Qt::blue)); // the full-size disc reaches the edge
    EXPECT_EQ(image.pixelColor(20, 11), QColor(Qt::white)); // near the tick's far end
}
