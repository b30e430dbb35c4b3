/*
 * Derives each text style from the application's font, changing only its pixel size and weight, so
 * the family stays the application's.
 */
#include "ui/theme/TextStyles.h"

#include <QGuiApplication>

namespace TextStyles {

QFont sized(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Whole pixels only: 12.5 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

QFont body(QFont::Weight weight)
{
    return sized(13, weight);
}

QFont callout(QFont::Weight weight)
{
    return sized(12, weight);
}

QFont headline()
{
    return sized(13, QFont::DemiBold);
}

QFont caption(QFont::Weight weight)
{
    return sized(10, weight);
}

} // namespace TextStyles
