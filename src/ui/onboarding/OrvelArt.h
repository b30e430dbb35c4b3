#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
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
// Night with a lit horizon: the closing page. No star is drawn within or against any of `clear`, so the page's words
// and controls stand on plain sky.
void paintDoneScene(QPainter &painter, const QRectF &rect, const QList<QRectF> &clear = {});
// The centres of the closing page's stars, as paintDoneScene draws them.
QList<QPointF> doneStars(const QRectF &rect, const QList<QRectF> &clear = {});

} // namespace OrvelArt
