/*
 * Sizes the wizard's window from the free screen area and derives the page scale and canvas from
 * it.
 */
#include "app/onboarding/OnboardingLayout.h"

#include <algorithm>
#include <cmath>

namespace OnboardingLayout {

QSize windowSize(QSizeF visibleArea)
{
    const qreal w = visibleArea.width() - 24.0;
    const qreal h = visibleArea.height() - 24.0;
    // A 1024 x 600 area leaves 1000 x 576; 1.6 * 576 is 921.6, so the width rises to 960 and the
    // height is 576.
    const qreal width = std::floor(std::max(960.0, std::min({w, 1.6 * h, canvasWidth})));
    const qreal height = std::floor(std::min(std::max(h, 420.0), width / 1.6));
    return QSize(int(width), int(height));
}

qreal scale(QSizeF window)
{
    // Returning 1 keeps canvasSize() from dividing by zero.
    if (window.width() <= 0)
        return 1.0;
    return std::min(window.width() / canvasWidth, 1.0);
}

QSizeF canvasSize(QSizeF window)
{
    const qreal s = scale(window);
    return QSizeF(window.width() / s, window.height() / s);
}

} // namespace OnboardingLayout
