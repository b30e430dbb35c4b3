#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Small pieces shared by the destination views: the system's warning colours, the caption-2 text, symbols as
// pictures, home folders written with a tilde, and names made safe for tooltips (which Qt would read as rich text).
namespace DestinationStyle {

QColor red(bool dark);
QColor orange(bool dark);
QFont caption2(QFont::Weight weight = QFont::Normal);
QFont monospacedCaption();
// The icon font's name for a symbol of these views (the theme's table knows only the common ones).
QString symbolName(const QString &name);
void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color, qreal pixelSize);
// A symbol drawn at `pixelSize` logical pixels for the given device pixel ratio.
QPixmap symbol(const QString &name, const QColor &color, qreal pixelSize, qreal devicePixelRatio = 1.0);
// The path with the user's home folder written "~" (only where a whole path component follows).
QString tildePath(const QString &path, const QString &home);
QString tildePath(const QString &path);

} // namespace DestinationStyle
