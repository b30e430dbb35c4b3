/*
 * Turns canvas points into whole pixels and fonts, at the scale the layout gives for a window.
 */
#include "ui/onboarding/OnboardingMetrics.h"

#include "app/onboarding/OnboardingLayout.h"

#include <QFontDatabase>

#include <cmath>

OnboardingMetrics OnboardingMetrics::forWindow(QSizeF window)
{
    return OnboardingMetrics(OnboardingLayout::scale(window));
}

int OnboardingMetrics::ipx(qreal points) const
{
    return int(std::lround(px(points)));
}

QFont OnboardingMetrics::font(qreal points, QFont::Weight weight, bool monospaced) const
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Qt rejects a pixel size of zero or less, so a tiny scale stops at 1.
    font.setPixelSize(std::max(1, ipx(points)));
    font.setWeight(weight);
    return font;
}
