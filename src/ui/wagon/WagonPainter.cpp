/*
 * Composes one frame of the scene from back to front in the cache's frame buffer, then lets paint
 * copy it to the caller's painter. The constructor derives the wagon's and the cabin's position
 * from the progress, and the drawing methods only read them. render has to prepare the cache
 * before anything is fetched from it, and hands the methods a Canvas that turns points into device
 * pixels. Sprites land on whole pixels, while shapes, fireflies and wheels keep fractions. Methods
 * that change the painter's opacity, mode or transform put it back, since the next one relies on
 * the defaults.
 */
#include "ui/wagon/WagonPainter.h"

#include "ui/wagon/WagonBlur.h"
#include "ui/wagon/WagonImage.h"
#include "ui/wagon/WagonLayout.h"
#include "ui/wagon/WagonMotion.h"
#include "ui/wagon/WagonPaintCache.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

using WagonMotion::clamp01;

namespace {

QColor colour(quint32 rgb, double opacity = 1.0)
{
    QColor c = QColor::fromRgb(QRgb(0xff000000u | rgb));
    c.setAlphaF(float(opacity));
    return c;
}

// Clears rows [top, bottom) of a premultiplied image to transparent.
void clearRows(QImage &image, int top, int bottom)
{
    // Clamped because scanLine must not be asked for a row outside the image.
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    for (int y = top; y < bottom; ++y)
        std::fill_n(reinterpret_cast<quint32 *>(image.scanLine(y)), image.width(), 0u);
}

// The rows a sprite inks, as [top, bottom).
std::pair<int, int> inkedRows(const WagonSprite &sprite)
{
    // Starts inside out, so a sprite without pieces yields an empty range that the caller skips.
    // QRect::bottom() is the last row itself, hence the + 1 below.
    int top = sprite.image.height();
    int bottom = 0;
    for (const QRect &piece : sprite.pieces) {
        top = std::min(top, piece.top());
        bottom = std::max(bottom, piece.bottom() + 1);
    }
    return {top, bottom};
}

} // namespace

// One frame's drawing state: the frame buffer's painter in device pixels and the scale to reach them from points.
struct WagonPainter::Canvas
{
    QPainter &p;
    WagonPaintCache &cache;
    double s;
    QRect bounds;

    // Halves round upward on both sides of 0, so something scrolling past the left edge keeps an
    // even step: at scale 1, −0.5 gives 0 and 0.5 gives 1, where lround would give −1 and 1.
    int px(double points) const { return int(std::floor(points * s + 0.5)); }
    QPoint at(double x, double y) const { return {px(x), px(y)}; }
    // Left unrounded, for shapes and scaled images that may cover part of a pixel.
    QRectF rect(double x, double y, double w, double h) const { return {x * s, y * s, w * s, h * s}; }

    void draw(WagonImage image, QPoint where, double opacity = 1.0)
    {
        // Returns before the cache is asked, so a picture that is not visible is not rendered
        // either.
        if (opacity <= 0.0)
            return;
        p.setOpacity(std::min(opacity, 1.0));
        drawSprite(p, cache.sprite(image), where, bounds);
        p.setOpacity(1.0);
    }
};

WagonPainter::WagonPainter(const WagonFrame &frame, double width, const WagonPalette &palette)
    : m_frame(frame)
    , m_width(width)
    , m_palette(palette)
    , m_wagonX(WagonLayout::wagonX(frame.progress, width))
    , m_cabinOffset(WagonLayout::cabinOffset(frame.progress))
{
}

void WagonPainter::paint(QPainter &painter, WagonPaintCache &cache) const
{
    // A painter that has no device yet gives no ratio, so 1 is used.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage &image = render(cache, scale);
    if (image.isNull())
        return;
    painter.drawImage(QRectF(0, 0, m_width, WagonMotion::sceneHeight), image);
}

const QImage &WagonPainter::render(WagonPaintCache &cache, double scale) const
{
    // A negative width becomes 0, for which the cache holds a null frame.
    cache.prepare(std::max(m_width, 0.0), scale, m_palette);
    QImage &frame = cache.frame();
    if (frame.isNull())
        return frame;
    // The last call left its scale on this buffer. QPainter would apply it on top of the
    // conversion done by Canvas, so it has to be 1 before the painter opens.
    frame.setDevicePixelRatio(1.0);
    {
        QPainter p(&frame);
        Canvas canvas{p, cache, scale, frame.rect()};
        // The order is the depth: the haze veils the mountains but not the hills, and the wagon
        // hides the end of the trail.
        sky(canvas);
        band(canvas, WagonImage::MountainsFar, 0.036, 1060);
        haze(canvas);
        band(canvas, WagonImage::Hills, 0.08, 1060);
        band(canvas, WagonImage::Pines, 0.2, 1060);
        orvel(canvas);
        road(canvas);
        trail(canvas);
        effects(canvas);
        wagon(canvas);
        foreground(canvas);
        hairline(canvas);
    }
    // Set once the painter is closed, so that whoever draws the image sees it at its size in
    // points.
    frame.setDevicePixelRatio(scale);
    return frame;
}

void WagonPainter::sky(Canvas &c) const
{
    // Source replaces last frame's pixels outright, which is why the frame is never cleared.
    c.p.setCompositionMode(QPainter::CompositionMode_Source);
    c.p.drawImage(0, 0, c.cache.sky());
    c.p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const double arrival = m_frame.arrival;
    if (arrival > 0.0)
        c.draw(WagonImage::StarsExtra, c.at(m_width - 520, 0), arrival);

    const double cx = m_width - 155;
    // The sun sinks from 60 to 90 points as arrival goes from 0 to 1. The road, drawn later from
    // 89.5 down, then covers its lower half. The glow fades to a quarter meanwhile.
    const double cy = 60 + 30 * arrival;
    c.p.setOpacity(1.0 - 0.75 * arrival);
    drawSprite(c.p, c.cache.sunGlow(), c.at(cx - 60, cy - 60), c.bounds);
    c.p.setOpacity(1.0);
    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(colour(m_palette.sun, 0.9));
    c.p.drawEllipse(c.rect(cx - 9.5, cy - 9.5, 19, 19));
    c.p.restore();
}

void WagonPainter::band(Canvas &c, WagonImage image, double k, double period) const
{
    // With k = 0.036 and a period of 1,060, a distance of 1,000 gives an offset of 36: the tiles
    // start at −36 and 1,024. A smaller k makes a band move slower and so look farther away.
    const double o = WagonLayout::scrollOffset(k, period, m_frame.distance);
    for (const double x : WagonLayout::tiles(-o, period, m_width))
        c.draw(image, c.at(x, 0));
}

void WagonPainter::haze(Canvas &c) const
{
    c.p.drawImage(QPoint(0, c.px(40)), c.cache.haze());
}

void WagonPainter::orvel(Canvas &c) const
{
    // Without an offset the cabin is still too far off, and everything placed relative to it is
    // skipped.
    if (!m_cabinOffset)
        return;
    // The artwork is laid out for 1,060 points and lined up with the canvas's right edge. On a
    // canvas of 800 with offset 0 the origin is −260, and the cabin's picture stands at 671.
    const double originX = m_width - WagonLayout::sceneWidth + *m_cabinOffset;
    const double arrival = m_frame.arrival;
    // The unlit picture stays at full opacity under the lit one while that fades in, so the
    // scenery never shines through halfway. It is dropped once the lit one is opaque.
    if (arrival < 1.0)
        c.draw(WagonImage::OrvelUnlit, c.at(originX + 931, 31.5));
    if (arrival > 0.0)
        c.draw(WagonImage::OrvelLit, c.at(originX + 931, 31.5), arrival);
    if (!m_frame.animated)
        return;
    puffs(c, WagonScene::smoke(arrival, m_frame.time), originX, m_palette.smoke, 1.3);
    if (arrival <= 0.0)
        return;
    // Fireflies drift slowly; drawn with sub-pixel placement so they glide rather than step.
    const QImage &firefly = c.cache.sprite(WagonImage::Firefly).image;
    c.p.save();
    c.p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const WagonScene::Firefly &fly : WagonScene::fireflies) {
        // The phase shifts each firefly's clock, so that flies with different phases do not move
        // and blink in step.
        const double t = fly.phase + m_frame.time;
        const double x = fly.x + 5 * std::sin(0.9 * t);
        const double y = fly.y + 3 * std::cos(1.3 * t);
        const double twinkle = 0.5 + 0.5 * std::sin(2.6 * t);
        // Squaring keeps a fly dim for longer and bright only briefly. The result runs from 0.25
        // to 1, times arrival.
        c.p.setOpacity(std::min((0.25 + 0.75 * twinkle * twinkle) * arrival, 1.0));
        c.p.drawImage(c.rect(originX + x - 3, y - 3, 6, 6), firefly, QRectF(0, 0, 6 * c.s, 6 * c.s));
    }
    c.p.restore();
}

void WagonPainter::road(Canvas &c) const
{
    c.p.fillRect(c.rect(0, 89.5, m_width, 16), colour(m_palette.road));
    c.p.fillRect(c.rect(0, 89.5, m_width, 1), colour(m_palette.roadEdge));
    // The offset wraps every 28 points, so the dashes must repeat at that interval for the jump to
    // go unseen. The tile step of 2,100 is 75 × 28, which keeps the rhythm across a seam.
    const double o = WagonLayout::scrollOffset(1, 28, m_frame.distance);
    for (const double x : WagonLayout::tiles(-o, 2100, m_width))
        c.draw(WagonImage::RoadDashes, c.at(x, 97));
    c.p.fillRect(c.rect(0, 105.5, m_width, 6.5), colour(m_palette.verge));
}

void WagonPainter::trail(Canvas &c) const
{
    // The trail runs 10 points past the wagon's left edge, so that its end is tucked under the
    // wagon.
    const double length = m_wagonX + 10;
    // On a narrow canvas the wagon can stand left of 0: a width of 100 at progress 1 puts it at
    // −118, which leaves no trail to draw.
    if (length <= 0.0)
        return;
    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing);
    c.p.setPen(Qt::NoPen);
    c.p.scale(c.s, c.s);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 96.8, length, 2.2), 1.1, 1.1);
    // The gradient spans the current length, so the trail is always faintest at the canvas's edge
    // and strongest at the wagon. The two calls below cross-fade the colours, their opacities
    // adding up to 1.
    const auto fill = [&](quint32 rgb, double from, double to, double opacity) {
        QLinearGradient gradient(0, 0, length, 0);
        gradient.setColorAt(0, colour(rgb, from));
        gradient.setColorAt(1, colour(rgb, to));
        c.p.setOpacity(opacity);
        c.p.fillPath(shape, gradient);
    };
    const double arrival = m_frame.arrival;
    if (arrival < 1.0)
        fill(m_palette.trailProgress, 0.25, 0.9, 1.0 - arrival);
    if (arrival > 0.0)
        fill(m_palette.trailDone, 0.2, 0.85, arrival);
    c.p.restore();
}

void WagonPainter::effects(Canvas &c) const
{
    const double speed = m_frame.speed;
    // The negated test also turns away NaN.
    if (!(speed > 0.01))
        return;
    c.draw(WagonImage::SpeedLines, c.at(m_wagonX - 70, 64), speed);
    // The wagon's x already goes into dust, so puffs adds an origin of 0.
    if (m_frame.animated)
        puffs(c, WagonScene::dust(m_wagonX, speed, m_frame.time), 0.0, m_palette.dust, 2.2);
}

void WagonPainter::wagon(Canvas &c) const
{
    // Every part is placed from one whole-pixel origin so that the parts never shift against one another.
    const int wx = c.px(m_wagonX);
    const auto at = [&](double x, double y) { return QPoint(wx + c.px(x), c.px(y)); };
    const auto atPoint = [&](QPointF point) { return at(point.x(), point.y()); };
    const double arrival = m_frame.arrival;

    drawSprite(c.p, c.cache.shadow(), atPoint(WagonPaintCache::shadowOrigin), c.bounds);
    c.draw(WagonImage::HeadlightBeam, at(93, 78), 1.0 - 0.85 * arrival);

    // Up to 0.7 points upward at full speed and never below rest. Rounded to pixels below, this is
    // a step of one pixel at scale 1.
    const double bob = m_frame.animated ? -0.7 * m_frame.speed * (0.5 + 0.5 * std::sin(15 * m_frame.time)) : 0.0;
    // Cargo, body and lamp glow share one lift and so stay together; shadow, beam and wheels
    // remain on the road.
    const QPoint lift(0, c.px(bob));
    c.draw(WagonImage::RoofCargo, at(13, 43) + lift);
    c.draw(WagonImage::Body, at(2, 58) + lift);
    c.p.setOpacity(0.18 * (1.0 - 0.7 * arrival));
    drawSprite(c.p, c.cache.headlampGlow(), atPoint(WagonPaintCache::headlampGlowOrigin) + lift, c.bounds);
    c.p.setOpacity(1.0);

    // QPainter::rotate takes degrees, and with y pointing down a positive angle turns clockwise,
    // as a wheel rolling to the right does.
    const double degrees = WagonLayout::wheelAngle(m_frame.distance) * 180.0 / std::numbers::pi;
    const QImage &wheel = c.cache.sprite(WagonImage::Wheel).image;
    for (const double hub : {21.0, 78.0}) {
        c.draw(WagonImage::WheelWell, at(hub - 9, 76));
        c.p.save();
        c.p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin goes to the hub first, so that the rotation turns the wheel about its centre;
        // the image is then drawn from −7 to 7 points around it.
        c.p.translate(wx + hub * c.s, 85 * c.s);
        c.p.rotate(degrees);
        c.p.drawImage(QRectF(-7 * c.s, -7 * c.s, 14 * c.s, 14 * c.s), wheel, QRectF(0, 0, 14 * c.s, 14 * c.s));
        c.p.restore();
    }
}

void WagonPainter::foreground(Canvas &c) const
{
    const double speed = m_frame.speed;
    const std::vector<WagonScene::BlurTap> kernel =
        WagonScene::horizontalBlurKernel(2.4 * clamp01(speed), speed > 0.35 ? 9 : 5);
    // A kernel of one tap means no blur, and the bands can go straight onto the frame.
    const bool blurred = kernel.size() > 1;
    QImage &layer = c.cache.layer();

    // Draws a band of tiles through the kernel into `target`: straight when there is nothing to blur, else as the
    // sum of copies shifted by each tap's offset and weighted by its weight, which smears it sideways.
    const auto throughKernel = [&](QPainter &target, const WagonSprite &sprite, double first, double period) {
        const std::vector<double> xs = WagonLayout::tiles(first, period, m_width);
        // Plus adds the weighted copies up to full strength. With SourceOver, two copies of an
        // opaque pixel at weight 0.5 would reach only 0.75. Adding must happen on the transparent
        // layer, as on the frame it would brighten the scenery behind.
        if (blurred)
            target.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const WagonScene::BlurTap &tap : kernel) {
            target.setOpacity(tap.weight);
            for (const double x : xs)
                drawSprite(target, sprite, c.at(x + tap.offset, 0), c.bounds);
        }
        target.setOpacity(1.0);
        target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    };
    // Lays a layer's inked rows over the frame and leaves them clear for the next use.
    const auto composite = [&](int top, int bottom) {
        top = std::max(top, 0);
        bottom = std::min(bottom, layer.height());
        if (bottom <= top)
            return;
        c.p.drawImage(QPoint(0, top), layer, QRect(0, top, layer.width(), bottom - top));
        clearRows(layer, top, bottom);
    };

    // The factor 2 moves the foreground at twice the road's pace, which sets it nearer than the
    // wagon.
    const double grassOffset = WagonLayout::scrollOffset(2, 2120, m_frame.distance);
    const WagonSprite &band = c.cache.foregroundBand();
    if (!blurred) {
        throughKernel(c.p, band, -grassOffset, 2120);
    } else {
        // The blur shifts copies only sideways, so the band's own rows still bound what is inked.
        // Compositing and clearing just these saves work on the empty rest.
        const auto [top, bottom] = inkedRows(band);
        {
            QPainter l(&layer);
            throughKernel(l, band, -grassOffset, 2120);
        }
        composite(top, bottom);
    }

    const double pinesOffset = WagonLayout::scrollOffset(2, 1060, m_frame.distance);
    const WagonSprite &pines = c.cache.sprite(WagonImage::ForegroundPines);
    // Zero without a cabin, which also guards the use of the offset below.
    const double clear = m_cabinOffset ? WagonLayout::clearPinesOpacity(m_frame.progress) : 0.0;
    // Opening the window needs the layer even without blur: erasing on the frame itself would
    // remove the scenery behind the pines too.
    if (!blurred && clear <= 0.0) {
        throughKernel(c.p, pines, -pinesOffset, 1060);
        return;
    }
    const auto [top, bottom] = inkedRows(pines);
    {
        QPainter l(&layer);
        throughKernel(l, pines, -pinesOffset, 1060);
        if (clear > 0.0) {
            // The cabin's window in the pines: fully open over 130 points with 20-point soft edges.
            const double left = m_width - WagonLayout::sceneWidth + *m_cabinOffset + 931 - 20;
            l.scale(c.s, c.s);
            QLinearGradient gradient(left, 0, left + 170, 0);
            gradient.setColorAt(0, QColor(0, 0, 0, 0));
            gradient.setColorAt(20.0 / 170, Qt::black);
            gradient.setColorAt(150.0 / 170, Qt::black);
            gradient.setColorAt(1, QColor(0, 0, 0, 0));
            // DestinationOut takes away as much of the pines as the source is opaque, so only the
            // gradient's alpha matters and not its black. The opacity makes the window open
            // gradually.
            l.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            l.setOpacity(clear);
            l.fillRect(QRectF(left, 0, 170, WagonMotion::sceneHeight), gradient);
        }
    }
    composite(top, bottom);
}

void WagonPainter::hairline(Canvas &c) const
{
    c.p.save();
    // With antialiasing, half a point at scale 1 tints the top row at half strength instead of
    // filling or missing it whole.
    c.p.setRenderHint(QPainter::Antialiasing);
    c.p.fillRect(c.rect(0, 0, m_width, 0.5), colour(m_palette.hairline, 0.08));
    c.p.restore();
}

void WagonPainter::puffs(Canvas &c, const std::vector<WagonScene::Puff> &puffs, double originX, quint32 rgb,
                         double blur) const
{
    // The visible puffs' bounds with room for the blur, in whole device pixels.
    QRectF bounds;
    for (const WagonScene::Puff &puff : puffs)
        if (puff.opacity > 0.0)
            bounds |= QRectF(originX + puff.x - puff.radius, puff.y - puff.radius, 2 * puff.radius, 2 * puff.radius);
    // No visible puff leaves the bounds empty, so no scratch is requested.
    if (bounds.isEmpty())
        return;
    // Three times the blur on each side, 3.9 points for the smoke's 1.3, gives the soft edges room
    // to run out.
    const double margin = 3.0 * blur;
    // toAlignedRect rounds outward, so no partly covered pixel is lost.
    const QRect area = QRectF(bounds.adjusted(-margin, -margin, margin, margin).topLeft() * c.s,
                              bounds.adjusted(-margin, -margin, margin, margin).bottomRight() * c.s)
                           .toAlignedRect();
    if (!area.intersects(c.bounds))
        return;
    QImage &scratch = c.cache.puffLayer(area.size());
    // Wraps the scratch's memory without copying: exactly the area's size, but with the scratch's
    // longer rows. It must not outlive the scratch, and the fill below wipes what earlier puffs
    // left there.
    QImage layer(scratch.bits(), area.width(), area.height(), scratch.bytesPerLine(),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        l.setPen(Qt::NoPen);
        // Scales points to device pixels and moves the area's corner to 0, so a puff at x lands at
        // x × scale − area.left().
        l.setTransform(QTransform(c.s, 0, 0, c.s, -area.left(), -area.top()));
        for (const WagonScene::Puff &puff : puffs) {
            if (!(puff.opacity > 0.0))
                continue;
            l.setBrush(colour(rgb, std::min(puff.opacity, 1.0)));
            l.drawEllipse(QPointF(originX + puff.x, puff.y), puff.radius, puff.radius);
        }
    }
    // Blurs all the puffs together after the painter has closed, then places the result at the
    // whole-pixel corner it was laid out from.
    gaussianBlur(layer, blur * c.s);
    c.p.drawImage(area.topLeft(), layer);
}
