#include "ui/onboarding/OnboardingPalette.h"

#include <QGuiApplication>
#include <QPalette>

QColor OnboardingPalette::hex(unsigned rgb, qreal opacity)
{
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
