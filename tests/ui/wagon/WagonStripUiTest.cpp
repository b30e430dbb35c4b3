#include "ui/theme/ThemeTestSupport.h"
#include "ui/wagon/WagonStrip.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts the paints of the widgets it watches.
struct PaintCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A window holding a strip on a plain background, on a theme clock the test moves by hand.
struct Fixture
{
    FrozenTheme theme;
    PaintCounter paints;
    QWidget window;
    WagonStrip *strip;

    explicit Fixture(const WagonStripInput &input = {}, QColor background = QColor(0x12, 0x34, 0x56))
    {
        theme.attach(window);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        strip = new WagonStrip(input, &window);
        layout->addWidget(strip);
        window.resize(800, WagonStrip::stripHeight);
    }

    bool showAndWait()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window, HangLimit::msecs);
    }

    // One frame drawn `step` seconds after the last.
    QImage frame(double step = 1 / 60.0)
    {
        theme.step(step);
        return strip->grab().toImage();
    }

    // The redraws the strip asked for in one frame of the theme's ticker `step` seconds on, as the window paints them.
    int redrawsIn(double step)
    {
        QCoreApplication::sendPostedEvents();
        const int before = paints.count;
        theme.step(step);
        QCoreApplication::sendPostedEvents();
        return paints.count - before;
    }
};

} // namespace

TEST(WagonStrip, AnimatesOnlyWhileItCanBeSeen)
{
    Fixture f({0.3});
    EXPECT_FALSE(f.strip->isAnimating());
    ASSERT_TRUE(f.showAndWait());
    EXPECT_TRUE(f.strip->isAnimating());
    EXPECT_LT(f.strip->frameInterval(), 33);

    f.strip->hide();
    EXPECT_FALSE(f.strip->isAnimating());
    f.strip->show();
    EXPECT_TRUE(f.strip->isAnimating());

    f.window.hide();
    EXPECT_FALSE(f.strip->isAnimating());
    ASSERT_TRUE(f.showAndWait());
    EXPECT_TRUE(f.strip->isAnimating());
}

TEST(WagonStrip, AFrameOfTheThemesClockRedrawsAndMovesTheWagonOn)
{
    Fixture f({0.3});
    ASSERT_TRUE(f.showAndWait());
    f.strip->installEventFilter(&f.paints);
    const WagonDriver before = f.strip->driver();
    // A frame asks for a redraw, which the window paints through the event loop.
    EXPECT_EQ(f.redrawsIn(0.25), 1);
    EXPECT_GT(f.strip->driver().distance, before.distance + 1);
}

TEST(WagonStrip, SlowsToThirtyFramesASecondOnceArrivedOrStopped)
{
    Fixture f({1.0, true});
    ASSERT_TRUE(f.showAndWait());
    EXPECT_LT(f.strip->frameInterval(), 33);
    // The arrival runs for 1.4 s of frames; frames more than 1/15 s apart count as 1/15 s.
    f.frame();
    for (int i = 0; i < 30 && f.strip->driver().arrival < 1.0; ++i)
        f.frame(0.1);
    EXPECT_EQ(f.strip->driver().arrival, 1.0);
    EXPECT_EQ(f.strip->frameInterval(), 33);
    EXPECT_TRUE(f.strip->isAnimating());
    // At 60 frames a second it redraws on every other one.
    f.strip->installEventFilter(&f.paints);
    int redraws = 0;
    for (int i = 0; i < 60; ++i)
        redraws += f.redrawsIn(1 / 60.0);
    EXPECT_EQ(redraws, 30);

    Fixture g({0.4});
    ASSERT_TRUE(g.showAndWait());
    g.strip->setInput({0.4, false, true});
    EXPECT_EQ(g.strip->frameInterval(), 33);
}

// Reduced motion is the theme's one switch: an input that says otherwise changes nothing.
TEST(WagonStrip, ReducedMotionStopsTheClockAndShowsTheStateAtOnce)
{
    Fixture f({0.55});
    f.theme.environment->setDesktop(withMotion(true));
    ASSERT_TRUE(f.showAndWait());
    EXPECT_FALSE(f.strip->isAnimating());
    EXPECT_TRUE(f.strip->input().reduceMotion);
    f.frame();
    EXPECT_EQ(f.strip->lastFrame(), (WagonFrame{0.55, 0.0, 0.0, 0.0, 0.0, false}));

    // Arrived: the lit cabin at once, no arrival to wait for.
    f.strip->setInput({0.55, true, false, false});
    EXPECT_FALSE(f.strip->isAnimating());
    f.frame();
    EXPECT_EQ(f.strip->lastFrame(), (WagonFrame{1.0, 0.0, 0.0, 1.0, 0.0, false}));

    // Motion back on: the clock runs again, and an input asking for reduced motion does not stop it.
    f.theme.environment->setDesktop(withMotion(false));
    EXPECT_TRUE(f.strip->isAnimating());
    f.strip->setInput({0.55, true, false, true});
    EXPECT_TRUE(f.strip->isAnimating());
    EXPECT_FALSE(f.strip->input().reduceMotion);

    // And off again while it drives: it stands at once.
    f.theme.environment->setDesktop(withMotion(true));
    EXPECT_FALSE(f.strip->isAnimating());
}

TEST(WagonStrip, KeepsItsPlaceWhenTheProgressGoesBack)
{
    Fixture f({0.6});
    f.frame();
    EXPECT_EQ(f.strip->lastFrame().progress, 0.6);
    f.strip->setInput({0.2});
    f.frame();
    EXPECT_EQ(f.strip->lastFrame().progress, 0.6);
}

TEST(WagonStrip, CreatedArrivedStartsAtTheCabinAndThenArrives)
{
    Fixture f({0.2, true});
    f.frame();
    EXPECT_EQ(f.strip->lastFrame().progress, 1.0);
    EXPECT_EQ(f.strip->lastFrame().arrival, 0.0);
    for (int i = 0; i < 42; ++i)
        f.frame();
    EXPECT_NEAR(f.strip->driver().arrival, 0.5, 1e-6);
}

TEST(WagonStrip, BottomCornersAreRoundTopCornersSquare)
{
    Fixture f({0.3});
    ASSERT_TRUE(f.showAndWait());
    const QImage image = f.window.grab().toImage();
    const double scale = image.devicePixelRatio();
    const auto px = [&](int x, int y) { return image.pixelColor(int(x * scale), int(y * scale)); };
    const QColor background(0x12, 0x34, 0x56);
    EXPECT_EQ(px(0, 111), background);
    EXPECT_EQ(px(799, 111), background);
    EXPECT_NE(px(0, 0), background);
    EXPECT_NE(px(799, 0), background);
    EXPECT_NE(px(12, 100), background); // inside the curve
    EXPECT_NE(px(400, 111), background);
}

TEST(WagonStrip, IsHiddenFromAssistiveTechnology)
{
    Fixture f;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f.strip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
}

TEST(WagonStrip, AWholeOffloadDrivesToTheCabinAndLightsIt)
{
    Fixture f({0.0}, QColor(0x1A, 0x1A, 0x1C));
    f.window.resize(1100, WagonStrip::stripHeight);
    ASSERT_TRUE(f.showAndWait());
    // An offload of 12 s reporting its progress in whole percents, drawn at 30 frames a second.
    QList<QImage> moments;
    double progress = 0.0;
    double lastShown = 0.0;
    for (int i = 0; i < 30 * 16; ++i) {
        progress = std::min(std::floor(i / (30.0 * 12.0) * 100.0) / 100.0, 1.0);
        f.strip->setInput({progress, progress >= 1.0});
        const QImage image = f.frame(1 / 30.0);
        const double shown = f.strip->lastFrame().progress;
        for (const double moment : {0.35, 0.95})
            if (lastShown < moment && shown >= moment)
                moments.append(image);
        lastShown = shown;
    }
    moments.append(f.frame());
    ASSERT_EQ(moments.size(), 3);
    const WagonFrame &last = f.strip->lastFrame();
    EXPECT_EQ(last.progress, 1.0);
    EXPECT_EQ(last.arrival, 1.0);
    EXPECT_EQ(last.speed, 0.0);
    // The cabin's left window, lit, 129 points from the right edge plus its place in the picture.
    const QImage &arrived = moments.last();
    const double scale = arrived.devicePixelRatio();
    const QColor window = arrived.pixelColor(int((1100 - 129 + 48) * scale), int(74.5 * scale));
    EXPECT_GT(window.red(), 200);
    EXPECT_GT(window.green(), 130);

    // When asked, keep the journey as one picture for a person to look at.
    const QString folder = qEnvironmentVariable("ORVEL_WAGON_RENDERS");
    if (!folder.isEmpty()) {
        const int gap = int(12 * scale);
        QImage sheet(arrived.width() + 2 * gap, 3 * arrived.height() + 4 * gap, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x1A, 0x1A, 0x1C));
        QPainter p(&sheet);
        for (int i = 0; i < moments.size(); ++i) {
            QImage moment = moments[i];
            moment.setDevicePixelRatio(1);
            p.drawImage(gap, gap + i * (arrived.height() + gap), moment);
        }
        p.end();
        QDir().mkpath(folder);
        sheet.save(folder + QStringLiteral("/wagon-strip.png"));
    }
}
