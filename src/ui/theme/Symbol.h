#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The symbols of the interface, drawn from the Material Icons font. Callers name a symbol the way the rest of Orvel
// does ("checkmark", "chevron.right", "info.circle", "film" …), always by that name and never by the icon it becomes:
// the name is looked up here once, so "folder" is the same picture in every window. A name without an entry is taken
// as a Material icon name and drawn through the font's ligatures.
namespace Symbol {

// The Material icon name for a symbol name.
QString materialName(const QString &symbolName);
// The text that draws the symbol with font(): its code point when known, else the icon name itself (a ligature).
QString glyph(const QString &symbolName);
// The icon font at a pixel size; the icons are drawn on a square em of that size.
QFont font(qreal pixelSize);
// The icon font is installed and usable.
bool available();
// Draws the symbol centred in `rect`, `pixelSize` high.
void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, const QColor &color, qreal pixelSize);
// The symbol drawn on a transparent square of `pixelSize` logical pixels for the given device pixel ratio.
QPixmap pixmap(const QString &symbolName, const QColor &color, qreal pixelSize, qreal devicePixelRatio = 1.0);
// The symbol as a small icon for a button, at the screen's pixel ratio.
QIcon icon(const QString &symbolName, const QColor &color, int pixelSize = 16);
// The symbol names with an entry of their own.
QStringList names();

} // namespace Symbol
