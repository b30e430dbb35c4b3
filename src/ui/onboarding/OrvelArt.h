#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Orvel's own pictures, drawn in code: the product glyph, the wordmark and the two full-page backdrops of the wizard.
namespace OrvelArt {

// A card slipping into a ring: the product glyph, in `color`, fitted into `rect`.
void paintGlyph(QPainter &painter, const QRectF &rect, const QColor &color);
// "orvel" in rounded strokes, fitted into `rect` keeping its proportions.
void paintWordmark(QPainter &painter, const QRectF &rect, const QColor &color);
// Dusk over hills with a path of light: the welcome page.
void paintSplashScene(QPainter &painter, const QRectF &rect);
// Night with a lit horizon: the closing page.
void paintDoneScene(QPainter &painter, const QRectF &rect);

} // namespace OrvelArt
