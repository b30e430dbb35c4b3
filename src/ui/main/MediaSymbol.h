#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The symbols of the media stage by the names the rest of Orvel uses ("timer", "eye.slash" …), each mapped to the
// Material icon that stands for it; names the shared symbol table knows pass through.
namespace MediaSymbol {

QString name(const QString &symbolName);
QString glyph(const QString &symbolName);
void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, const QColor &color, qreal pixelSize);

} // namespace MediaSymbol
