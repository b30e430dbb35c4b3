#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The wizard's symbols, named as the rest of Orvel names them, drawn from the Material Icons font.
namespace OnboardingSymbol {

// The Material icon for a symbol name; a name without an entry is taken as a Material name.
QString materialName(const QString &symbol);
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color, qreal pixelSize);

} // namespace OnboardingSymbol
