#pragma once

#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// A theme environment frozen in time for one widget tree: its clock moves and its frames come only when the test
// says so, so every animation can be looked at at any moment.
class FrozenTheme
{
public:
    explicit FrozenTheme(ThemeID theme = ThemeID::standard, AppAppearance appearance = AppAppearance::light,
                         const DesktopAppearance &desktop = {})
    {
        auto clock = std::make_unique<ManualFrameClock>(5000.0);
        m_clock = clock.get();
        environment = std::make_unique<ThemeEnvironment>(std::move(clock), FrameTicker::Mode::manual);
        environment->setThemeID(theme);
        environment->setAppearance(appearance);
        environment->setDesktop(desktop);
    }

    void attach(QWidget &root) { environment->attach(&root); }

    // Attaches to `root`, gives it a size and shows it (offscreen).
    void show(QWidget &root, QSize size = {})
    {
        environment->attach(&root);
        if (size.isValid())
            root.resize(size);
        root.show();
        QCoreApplication::sendPostedEvents();
    }

    double now() const { return m_clock->now(); }
    // Moves the clock and delivers one frame.
    void step(double seconds)
    {
        m_clock->advance(seconds);
        environment->ticker().tick();
    }
    // Frames at 60 a second for `seconds`.
    void run(double seconds)
    {
        const int frames = int(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i)
            step(1.0 / 60.0);
    }
    bool animating() const { return environment->ticker().isRunning(); }

    std::unique_ptr<ThemeEnvironment> environment;

private:
    ManualFrameClock *m_clock = nullptr;
};

// What a widget shows now, at one image pixel per point.
inline QImage snapshot(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixel that covers `point`.
inline QColor pixelAt(const QImage &image, QPointF point)
{
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

// Colours compared channel by channel, with room for antialiasing and gradient interpolation.
inline ::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance = 2)
{
    const int worst = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                                std::abs(actual.blue() - expected.blue()),
                                std::abs(actual.alpha() - expected.alpha())});
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// `over` drawn with `top` on it at its own opacity, as an opaque colour.
inline QColor composite(const QColor &over, const QColor &top)
{
    const double a = top.alphaF();
    const auto channel = [a](int below, int above) { return int(std::lround(below + (above - below) * a)); };
    return QColor(channel(over.red(), top.red()), channel(over.green(), top.green()),
                  channel(over.blue(), top.blue()));
}

// One animated value followed frame by frame: what it showed before the first frame, its extremes, where it was at
// a chosen moment and at the end.
// A desktop that asks for reduced motion or not, and the name a test's trace gives each.
inline DesktopAppearance withMotion(bool reduced)
{
    DesktopAppearance desktop;
    desktop.reducedMotion = reduced;
    return desktop;
}

inline const char *motionName(bool reduced)
{
    return reduced ? "reduced motion" : "full motion";
}

struct Trace
{
    double first = 0, highest = 0, lowest = 0, at = 0, last = 0;
};

// Follows each of `values` for `seconds` at 60 frames a second; `at` is the value `atSeconds` in.
inline std::vector<Trace> follow(FrozenTheme &theme, double seconds, const std::vector<std::function<double()>> &values,
                                 double atSeconds = 0)
{
    std::vector<Trace> traces(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        traces[i].first = traces[i].highest = traces[i].lowest = traces[i].at = traces[i].last = values[i]();
    const int frames = int(std::lround(seconds * 60.0));
    const int atFrame = int(std::lround(atSeconds * 60.0));
    for (int frame = 1; frame <= frames; ++frame) {
        theme.step(1.0 / 60.0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            Trace &trace = traces[i];
            trace.last = values[i]();
            trace.highest = std::max(trace.highest, trace.last);
            trace.lowest = std::min(trace.lowest, trace.last);
            if (frame == atFrame)
                trace.at = trace.last;
        }
    }
    return traces;
}

// The hover hand-over from one item to the next, followed as {lift left, lift entered, scale left, scale entered}: the
// item left settles on its own while the next rises (neither jumps), and only full motion grows the entered item.
inline void expectHoverHandOver(const std::vector<Trace> &t, bool reduced, double liftScale)
{
    const Trace &left = t[0], &entered = t[1];
    EXPECT_EQ(left.first, 1.0) << "the item left dropped at once";
    EXPECT_EQ(entered.first, 0.0) << "the next item rose at once";
    EXPECT_GT(left.at, 0.05);
    EXPECT_LT(left.at, 0.95);
    EXPECT_GT(entered.at, 0.05);
    EXPECT_LT(entered.at, 0.95);
    EXPECT_EQ(left.last, 0.0);
    EXPECT_EQ(entered.last, 1.0);
    EXPECT_EQ(t[2].last, 1.0);
    EXPECT_DOUBLE_EQ(t[3].last, reduced ? 1.0 : liftScale);
    EXPECT_EQ(t[3].highest > 1.0, !reduced);
}
