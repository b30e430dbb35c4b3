#pragma once

#include <QSize>
#include <QSizeF>

// The wizard's window and its design canvas. Every page is laid out on a canvas 1280 points wide and scaled down to
// the window; the window is sized from the screen's free area.
namespace OnboardingLayout {

inline constexpr qreal canvasWidth = 1280.0;

// 960 to 1280 wide, 420 to 800 high, never taller than 10/16 of its width; whole points.
QSize windowSize(QSizeF visibleArea);
// min(width / 1280, 1).
qreal scale(QSizeF window);
// 1280 wide, as high as the window at that scale.
QSizeF canvasSize(QSizeF window);

} // namespace OnboardingLayout
