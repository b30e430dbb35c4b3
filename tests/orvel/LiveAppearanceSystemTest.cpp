// The live Light/Dark switch where users meet it: the application on a real X server with a window manager (Xvfb and
// Openbox, the xcb platform), its appearance picked with the pointer in Settings ▸ Appearance while the main window
// is open, and what the screen shows read back through the X server after each switch. The toolbar's symbols and the
// layout panel's Expand All and Collapse All stand out from what is behind them (3:1) in the new appearance, and the
// chosen segment is filled with the accent as a whole, as it is after a restart. The screen after each switch is saved as
// live-switch-to-dark.png and live-switch-to-light.png where ORVEL_SCREENSHOT_DIR says.
#include "support/Screenshots.h"
#include "Contrast.h"
#include "support/CardImage.h"

#include <QColor>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "ScreenChild.h"
#include "XDesktopTest.h"
#include "support/HangLimit.h"


namespace {

// What the screen shows of the switch to `dark` (or light): failures, one line each.
QStringList lookAt(Display *display, ScreenChild &app, bool dark)
{
    QStringList failures;
    const QString where = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The toolbar's symbols, and the layout panel's Expand All and Collapse All in the destination stage.
    for (const QString &action : {QStringLiteral("button recentOffloads"), QStringLiteral("button settings"),
                                  QStringLiteral("rect expandAll"), QStringLiteral("rect collapseAll")}) {
        const QRect button = app.rect(action);
        if (button.isEmpty()) {
            failures << where + QStringLiteral(": nothing on screen for ") + action;
            continue;
        }
        const QImage image = XDesktop::grab(display, button);
        const QRgb behind = Contrast::background(image);
        if ((Contrast::luminance(behind) < 0.2) != dark)
            failures << QStringLiteral("%1: behind %2 is still %3").arg(where, action, QColor(behind).name());
        const double ratio = Contrast::ink(image, behind);
        if (ratio < 3.0)
            failures << QStringLiteral("%1: the %2 symbol has %3:1 on what is behind it, needs 3:1")
                            .arg(where, action, QString::number(ratio, 'f', 2));
    }
    // The chosen segment is filled with the accent from edge to edge, a third of the control wide as after a start;
    // the others are not filled (were another segment still the chosen one, its plain colour would cover two thirds).
    QRect control;
    for (const QString &segment : {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")})
        control |= app.rect(QStringLiteral("rect appearance_") + segment);
    const QRect chosen = app.rect(QStringLiteral("rect appearance_") + where);
    const QRect other = app.rect(dark ? QStringLiteral("rect appearance_light") : QStringLiteral("rect appearance_dark"));
    if (chosen.isEmpty() || other.isEmpty())
        return failures << where + QStringLiteral(": the appearance segments are not on screen");
    const QRgb fill = Contrast::background(XDesktop::grab(display, chosen));
    const QRgb plain = Contrast::background(XDesktop::grab(display, other));
    // Along a line above the words, where only the fill is painted.
    const QImage line = XDesktop::grab(display, QRect(control.left(), chosen.top() + 4, control.width(), 1));
    int filled = 0;
    for (int x = 0; x < line.width(); ++x)
        filled += line.pixel(x, 0) == fill ? 1 : 0;
    const double third = control.width() / 3.0;
    if (filled < 0.8 * third || filled > 1.2 * third || Contrast::ratio(fill, plain) < 1.3)
        failures << QStringLiteral("%1: the chosen segment is filled with %2 over %3 of the control's %4 points "
                                   "(the others %5): not a chosen segment")
                        .arg(where, QColor(fill).name())
                        .arg(filled)
                        .arg(control.width())
                        .arg(QColor(plain).name());
    return failures;
}

using LiveAppearanceOnX11 = XDesktopTest;

TEST_F(LiveAppearanceOnX11, SwitchingLightAndDarkRepaintsTheToolbarSymbolsAndTheChosenSegment)
{
    // A user with a destination and a card in the reader: the destination stage shows its layout panel.
    QString error;
    const std::unique_ptr<CardImage> card = CardImage::create(32, QStringLiteral("LIVE"), &error);
    ASSERT_TRUE(card) << qPrintable(error);
    card->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(4000, 'p'));
    QTemporaryDir destination;
    ScreenChild app(server.display(), home.path(), QStringLiteral("light"), destination.path(), ScreenChild::Cards::one,
                    card->mountPoint());
    ASSERT_TRUE(app.ready()) << "the main window never came up";
    ASSERT_EQ(app.ask(QStringLiteral("settings appearance")), QStringLiteral("ok"));
    const std::optional<Window> main = waitForClient(QStringLiteral("Orvel"));
    const std::optional<Window> settings = waitForClient(QStringLiteral("Orvel Settings"));
    ASSERT_TRUE(main && settings);
    // Where the application places its widgets is where the window manager put the window: the application learns its
    // place from the window manager a moment after the window is shown or moved, later still on a busy machine.
    const auto placed = [&](const QString &name, Window window) {
        return waitUntil(
            [&] { return app.rect(QStringLiteral("rect ") + name) == XDesktop::clientRect(display, window); },
            waitMsecs);
    };
    ASSERT_TRUE(placed(QStringLiteral("main"), *main)) << "the main window never learned where it is";
    ASSERT_TRUE(placed(QStringLiteral("settings"), *settings)) << "the settings window never learned where it is";
    // Clear of the toolbar's buttons, so that they are seen whole.
    const QRect screen = XDesktop::screenRect(display);
    const QRect buttons = app.rect(QStringLiteral("button recentOffloads")) | app.rect(QStringLiteral("button settings"));
    ASSERT_FALSE(buttons.isEmpty());
    if (XDesktop::frameRect(display, *settings).intersects(buttons)) {
        XMoveWindow(display, *settings, 0, screen.height() - XDesktop::frameRect(display, *settings).height());
        XFlush(display);
        ASSERT_TRUE(waitUntil(
            [&] { return !XDesktop::frameRect(display, *settings).intersects(buttons); }, waitMsecs));
    }
    // Drawn in light as started.
    QStringList failures;
    EXPECT_TRUE(waitUntil([&] { return (failures = lookAt(display, app, false)).isEmpty(); }, waitMsecs))
        << "before any switch:\n" << qPrintable(failures.join(u'\n'));

    for (const bool dark : {true, false}) {
        const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ASSERT_TRUE(placed(QStringLiteral("settings"), *settings)) << "the settings window never learned where it is";
        const QRect segment = app.rect(QStringLiteral("rect appearance_") + name);
        ASSERT_FALSE(segment.isEmpty());
        // One click, and the pointer stays on the segment (the chosen one is filled whether hovered or not) until
        // the screen shows the switch.
        XDesktop::click(display, segment.center());
        EXPECT_TRUE(waitUntil([&] { return (failures = lookAt(display, app, dark)).isEmpty(); }, waitMsecs))
            << "after the switch to " << qPrintable(name) << ":\n" << qPrintable(failures.join(u'\n'));
        const QRect both = XDesktop::frameRect(display, *main) | XDesktop::frameRect(display, *settings);
        EXPECT_TRUE(saveScreenshot(XDesktop::grab(display, both), QStringLiteral("live-switch-to-%1.png").arg(name)));
    }
    EXPECT_TRUE(app.isRunning());
}

} // namespace
