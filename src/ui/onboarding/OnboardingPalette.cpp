/*
 * Works out the wizard's colours. A translucent ink or fill is first mixed with the colour behind
 * it, since contrast is a matter of the colour that is really seen.
 */
#include "ui/onboarding/OnboardingPalette.h"

#include "ui/theme/ThemeMath.h"

#include <QGuiApplication>
#include <QPalette>

QColor OnboardingPalette::hex(unsigned rgb, qreal opacity)
{
    // 0x34C759 splits into red 0x34, green 0xC7 and blue 0x59.
    QColor color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    color.setAlphaF(float(opacity));
    return color;
}

QColor OnboardingPalette::accent(qreal opacity)
{
    QColor color = QGuiApplication::palette().color(QPalette::Highlight);
    color.setAlphaF(float(opacity));
    return color;
}

QColor OnboardingPalette::accentText()
{
    return QGuiApplication::palette().color(QPalette::Link);
}

QColor OnboardingPalette::readable(const QColor &text, const QColor &behind, double ratio)
{
    const Rgb back = behind.rgb() & 0xFFFFFF;
    // The ink moves towards black or white, whichever stands out more from the back: on a
    // near-white page that is black.
    const Rgb away = ThemeMath::contrast(back, ThemeMath::black) >= ThemeMath::contrast(back, ThemeMath::white)
                         ? ThemeMath::black
                         : ThemeMath::white;
    // An ink with opacity is measured as it lands on `behind`.
    const Rgb ink = ThemeMath::mix(back, text.rgb() & 0xFFFFFF, text.alphaF());
    return hexColor(ThemeMath::until(ink, away, back, ratio));
}

QColor OnboardingPalette::onPage(const QColor &fill) const
{
    const QColor page = background();
    return hexColor(ThemeMath::mix(page.rgb() & 0xFFFFFF, fill.rgb() & 0xFFFFFF, fill.alphaF()));
}
