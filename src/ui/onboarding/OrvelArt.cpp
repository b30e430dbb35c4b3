/*
 * Draws vector pictures with QPainter, every coordinate derived from the rectangle passed in, so a
 * picture scales with its page; star radii are the exception and stay in painter units. The two
 * marks first shrink their rectangle to a fixed aspect, while the two scenes fill theirs from back
 * to front: sky gradient, stars, a radial light, then hills. Stars come from one fixed-seed
 * generator, which lets doneStars report the very centres that paintDoneScene paints. Nothing is
 * kept between calls, and each public painting function saves and restores the painter around its
 * changes.
 */
#include "ui/onboarding/OrvelArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace OrvelArt {

namespace {

// Returns the largest rectangle of the given width-to-height ratio that fits inside `rect`,
// centred in it. It tries the full width first and falls back to the full height: 100 × 20 at
// aspect 3.6 would need a height of 27.8, so it becomes 72 × 20, with 14 left free on each side.
QRectF fitted(const QRectF &rect, qreal aspect)
{
    qreal w = rect.width();
    qreal h = w / aspect;
    if (h > rect.height()) {
        h = rect.height();
        w = h * aspect;
    }
    return QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
}

// A hill line across the whole width: a smooth wave at `base` of the height, `amplitude` high.
QPainterPath hill(const QRectF &r, qreal base, qreal amplitude, qreal phase)
{
    QPainterPath path;
    // The path starts and ends on the bottom edge, so the closed shape fills everything below the
    // wave.
    path.moveTo(r.left(), r.bottom());
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // The sine weights 0.6 and 0.4 add up to 1, so the line never strays more than `amplitude`
        // of the height from `base`. With height 1000, base 0.80 and amplitude 0.035 it stays
        // between 765 and 835. `phase` shifts the wave, which gives each hill of a scene its own
        // outline.
        const qreal y = r.top() + r.height() * base
                        - amplitude * r.height() * (0.6 * std::sin(t * 5.2 + phase) + 0.4 * std::sin(t * 11.0 + phase * 2));
        path.lineTo(r.left() + t * r.width(), y);
    }
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

struct Star
{
    QPointF centre;
    qreal radius;
    int alpha;
};

// The same scattering at every size: the stars keep their places as the page grows. Those that would touch one of
// `clear` are left out.
QList<Star> stars(const QRectF &r, int count, qreal topShare, const QList<QRectF> &clear)
{
    QList<Star> result;
    // The constant seed makes the scattering repeatable. Unsigned arithmetic wraps on overflow by
    // definition, and the generator relies on that.
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const qreal x = r.left() + r.width() * ((seed >> 8) % 1000) / 1000.0;
        seed = seed * 1103515245u + 12345u;
        // `topShare` limits how far down the centres reach: at 0.45 they all lie in the upper 45
        // percent of `r`.
        const qreal y = r.top() + r.height() * topShare * ((seed >> 8) % 1000) / 1000.0;
        seed = seed * 1103515245u + 12345u;
        // Radii run from 0.6 to 2.25 and alphas from 60 to 179.
        const qreal size = 0.6 + ((seed >> 8) % 100) / 60.0;
        const Star star{QPointF(x, y), size, 60 + int((seed >> 4) % 120)};
        // The star's bounding square with one extra unit on every side, so a star that would
        // merely come close to a clear area is dropped too. The test comes after all three draws
        // from the generator; skipping draws for a rejected star would move every star after it.
        const QRectF extent(star.centre - QPointF(size + 1, size + 1), QSizeF(2 * size + 2, 2 * size + 2));
        if (std::none_of(clear.cbegin(), clear.cend(), [&](const QRectF &area) { return area.intersects(extent); }))
            result.append(star);
    }
    return result;
}

// Leaves its own pen and brush set on the painter, so callers wrap it in save() and restore().
void paintStars(QPainter &painter, const QRectF &r, int count, qreal topShare, const QList<QRectF> &clear = {})
{
    painter.setPen(Qt::NoPen);
    for (const Star &star : stars(r, count, topShare, clear)) {
        painter.setBrush(QColor(255, 255, 255, star.alpha));
        painter.drawEllipse(star.centre, star.radius, star.radius);
    }
}

// Shared by doneStars and paintDoneScene: both must pass the same count and share, or the reported
// centres would no longer match the painted stars.
constexpr int doneStarCount = 140;
constexpr qreal doneStarShare = 0.6;

} // namespace

void paintGlyph(QPainter &painter, const QRectF &rect, const QColor &color)
{
    const QRectF r = fitted(rect, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen ring(color, r.width() * 0.11, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle = r.adjusted(r.width() * 0.1, r.width() * 0.1, -r.width() * 0.1, -r.width() * 0.1);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 60° and sweeping 300° leaves the opening between 0° and 60°, at the upper right.
    painter.drawArc(circle, 60 * 16, 300 * 16);
    // The card: a rectangle with one clipped corner, entering the ring's opening.
    const qreal w = r.width() * 0.34, h = r.height() * 0.42;
    const QPointF c(r.center().x() + r.width() * 0.06, r.center().y() - r.height() * 0.02);
    QPainterPath card;
    // Starts below the top left corner and cuts across to the top edge, which makes the clipped
    // corner.
    card.moveTo(c.x() - w / 2, c.y() - h / 2 + h * 0.22);
    card.lineTo(c.x() - w / 2 + w * 0.3, c.y() - h / 2);
    card.lineTo(c.x() + w / 2, c.y() - h / 2);
    card.lineTo(c.x() + w / 2, c.y() + h / 2);
    card.lineTo(c.x() - w / 2, c.y() + h / 2);
    card.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(card);
    painter.restore();
}

void paintWordmark(QPainter &painter, const QRectF &rect, const QColor &color)
{
    // Five letters on a 5 × 1 grid of cells, each cell 0.8 wide with gaps.
    const QRectF r = fitted(rect, 3.6);
    const qreal u = r.height();
    const qreal stroke = u * 0.16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Half a stroke of inset keeps the pen's width inside the rectangle. For a height of 100 the
    // stroke is 16, the small letters run from 33 to 92 and `xh` is 59; the extra quarter at the
    // top is left for the tall last letter.
    const qreal top = r.top() + stroke / 2 + u * 0.25, bottom = r.bottom() - stroke / 2;
    const qreal xh = bottom - top;
    // `x` is the pen's left position for the current letter; after each one it moves on by that
    // letter's width plus a gap.
    qreal x = r.left() + stroke / 2;
    // o
    painter.drawEllipse(QRectF(x, top, xh, xh));
    x += xh + u * 0.22;
    // r
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.drawArc(QRectF(x, top, xh * 0.9, xh * 0.9), 90 * 16, 90 * 16);
    x += xh * 0.55 + u * 0.2;
    // v
    QPainterPath v;
    v.moveTo(x, top);
    v.lineTo(x + xh * 0.5, bottom);
    v.lineTo(x + xh, top);
    painter.drawPath(v);
    x += xh + u * 0.22;
    // e
    QPainterPath e;
    e.moveTo(x, top + xh / 2);
    e.lineTo(x + xh, top + xh / 2);
    // The arc begins at the right end of the crossbar, where the path already is, so no joining
    // line appears. Its 300° sweep leaves the lower right open.
    e.arcTo(QRectF(x, top, xh, xh), 0, 300);
    painter.drawPath(e);
    x += xh + u * 0.22;
    // l
    painter.drawLine(QPointF(x, r.top() + stroke / 2), QPointF(x, bottom));
    painter.restore();
}

void paintSplashScene(QPainter &painter, const QRectF &r)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(0x14, 0x0E, 0x2C));
    sky.setColorAt(0.55, QColor(0x3A, 0x1F, 0x4A));
    sky.setColorAt(0.8, QColor(0x8A, 0x45, 0x3C));
    sky.setColorAt(1.0, QColor(0x2A, 0x17, 0x30));
    painter.fillRect(r, sky);
    paintStars(painter, r, 90, 0.45);
    // The light fades to zero alpha at its radius, so filling the whole page with it shows no
    // edge. It goes down before the hills, which then cover its lower part.
    QRadialGradient sun(QPointF(r.center().x(), r.top() + r.height() * 0.78), r.width() * 0.35);
    sun.setColorAt(0.0, QColor(0xF5, 0xA3, 0x5C, 150));
    sun.setColorAt(1.0, QColor(0xF5, 0xA3, 0x5C, 0));
    painter.fillRect(r, sun);
    painter.setPen(Qt::NoPen);
    // Hills go from far to near, each lower and darker than the one before, so each overlaps the
    // last.
    painter.setBrush(QColor(0x4A, 0x2A, 0x4E));
    painter.drawPath(hill(r, 0.80, 0.035, 0.4));
    painter.setBrush(QColor(0x2C, 0x1A, 0x36));
    painter.drawPath(hill(r, 0.87, 0.03, 2.1));
    painter.setBrush(QColor(0x17, 0x0F, 0x22));
    painter.drawPath(hill(r, 0.94, 0.025, 4.0));
    painter.restore();
}

QList<QPointF> doneStars(const QRectF &rect, const QList<QRectF> &clear)
{
    QList<QPointF> centres;
    for (const Star &star : stars(rect, doneStarCount, doneStarShare, clear))
        centres.append(star.centre);
    return centres;
}

void paintDoneScene(QPainter &painter, const QRectF &r, const QList<QRectF> &clear)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(0x0B, 0x08, 0x1C));
    sky.setColorAt(0.6, QColor(0x1C, 0x14, 0x3A));
    sky.setColorAt(1.0, QColor(0x10, 0x0B, 0x22));
    painter.fillRect(r, sky);
    paintStars(painter, r, doneStarCount, doneStarShare, clear);
    QRadialGradient glow(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.9), r.width() * 0.5);
    glow.setColorAt(0.0, QColor(0x5B, 0xAE, 0xF7, 70));
    glow.setColorAt(1.0, QColor(0x5B, 0xAE, 0xF7, 0));
    painter.fillRect(r, glow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1A, 0x13, 0x33));
    painter.drawPath(hill(r, 0.9, 0.03, 1.3));
    painter.setBrush(QColor(0x0E, 0x0A, 0x1D));
    painter.drawPath(hill(r, 0.96, 0.02, 3.3));
    painter.restore();
}

} // namespace OrvelArt
