/*
 * Renders and keeps the images a frame is put together from, at the current number of device
 * pixels per point. prepare comes first: it compares scale, palette and width with the last call
 * and drops what depends on a changed one. The accessors then fill an empty slot on first use and
 * return a reference into the cache, which holds until a later prepare drops that slot. Sky and
 * foreground band are themselves built from cached pictures, and sky and haze take their pixel
 * width from the frame buffer.
 */
#include "ui/wagon/WagonPaintCache.h"

#include "ui/wagon/WagonBlur.h"
#include "ui/wagon/WagonLayout.h"
#include "ui/wagon/WagonMotion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <cmath>

namespace {

// The top byte is forced to opaque and then replaced by opacity, so only the low 24 bits of rgb
// count.
QColor colour(quint32 rgb, double opacity = 1.0)
{
    QColor c = QColor::fromRgb(QRgb(0xff000000u | rgb));
    c.setAlphaF(float(opacity));
    return c;
}

// Sizes are raised to at least 1 × 1, since a QPainter cannot open on a null image; the fill is
// needed because a new QImage holds undefined pixels.
QImage transparentImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

int devicePixels(double points, double scale)
{
    // Rounds up so that a partly covered last pixel still has room. The small subtraction absorbs
    // floating-point noise: 50 points at scale 1.1 come out a hair above 55 and would otherwise
    // take 56 pixels.
    return int(std::ceil(points * scale - 1e-9));
}

// A blurred ellipse as a sprite: `box` is the sprite's rectangle and `ellipse` the shape, both in points.
WagonSprite blurredEllipse(QRectF box, QRectF ellipse, QColor fill, double blurPoints, double scale)
{
    QImage image = transparentImage(devicePixels(box.width(), scale), devicePixels(box.height(), scale));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Moves the box's top-left corner to pixel 0, so the ellipse can be given in the same
        // space as the box.
        p.translate(-box.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(ellipse);
    }
    // The painter's block has ended by now, so the blur works on finished pixels; its radius is
    // converted from points to device pixels.
    gaussianBlur(image, blurPoints * scale);
    return WagonSprite::fromImage(image);
}

} // namespace

WagonPaintCache::WagonPaintCache()
{
    // The pictures are compiled into this library; a static library's resources must be registered by hand.
    Q_INIT_RESOURCE(wagon);
}

void WagonPaintCache::prepare(double width, double scale, const WagonPalette &palette)
{
    // Every image depends on the scale. The width of −1 matches no real canvas and so makes the
    // last block below rebuild the buffers as well.
    if (scale != m_scale) {
        m_scale = scale;
        m_sprites = {};
        m_sunGlow.reset();
        m_shadow.reset();
        m_headlampGlow.reset();
        m_foregroundBand.reset();
        m_width = -1.0;
    }
    // The pictures and the foreground band stay, because they take their colours from the SVG
    // files and not from the palette.
    if (palette != m_palette) {
        m_palette = palette;
        m_sunGlow.reset();
        m_shadow.reset();
        m_headlampGlow.reset();
        m_width = -1.0;
    }
    if (width != m_width) {
        m_width = width;
        m_sky = QImage();
        m_haze = QImage();
        const QSize size(std::max(devicePixels(width, scale), 0), devicePixels(WagonMotion::sceneHeight, scale));
        // The frame may start undefined, as the painter copies the sky over all of it first. The
        // layer must start transparent, because its users blend into it and clear only the rows
        // they inked.
        m_frame = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_layer = size.isEmpty() ? QImage() : transparentImage(size.width(), size.height());
    }
}

WagonSprite WagonPaintCache::renderPicture(WagonImage image) const
{
    const QSizeF size = wagonImageSize(image);
    QImage pixels = transparentImage(devicePixels(size.width(), m_scale), devicePixels(size.height(), m_scale));
    QSvgRenderer svg(QStringLiteral(":/wagon/") + wagonImageName(image) + QStringLiteral(".svg"));
    // A picture that fails to load leaves a fully transparent sprite, which is cached like any
    // other and not tried again.
    if (svg.isValid()) {
        QPainter p(&pixels);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, size.width() * m_scale, size.height() * m_scale));
    }
    return WagonSprite::fromImage(pixels);
}

const WagonSprite &WagonPaintCache::sprite(WagonImage image)
{
    // The enum value is the index, so the enumerators must stay consecutive from 0 and match
    // wagonImageCount. Filling one slot never moves another, so several returned references can be
    // held at once.
    std::optional<WagonSprite> &slot = m_sprites[std::size_t(image)];
    if (!slot)
        slot = renderPicture(image);
    return *slot;
}

const QImage &WagonPaintCache::sky()
{
    // A null frame means a canvas without width; the sky then stays null too.
    if (m_sky.isNull() && !m_frame.isNull()) {
        m_sky = QImage(m_frame.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&m_sky);
        p.scale(m_scale, m_scale);
        QLinearGradient gradient(0, 0, 0, WagonMotion::sceneHeight);
        gradient.setColorAt(0, colour(m_palette.skyTop));
        gradient.setColorAt(0.45, colour(m_palette.skyUpper));
        gradient.setColorAt(0.75, colour(m_palette.skyLower));
        gradient.setColorAt(1, colour(m_palette.skyHorizon));
        p.fillRect(QRectF(0, 0, m_width, WagonMotion::sceneHeight), gradient);
        // The gradient is laid out in points, but the sprites are placed in device pixels, so the
        // scale has to go before they are drawn.
        p.resetTransform();
        const WagonSprite &stars = sprite(WagonImage::Stars);
        for (const double x : WagonLayout::tiles(0, WagonLayout::sceneWidth, m_width))
            drawSprite(p, stars, QPoint(int(std::lround(x * m_scale)), 0), m_sky.rect());
    }
    return m_sky;
}

const QImage &WagonPaintCache::haze()
{
    if (m_haze.isNull() && !m_frame.isNull()) {
        m_haze = transparentImage(m_frame.width(), devicePixels(50, m_scale));
        QPainter p(&m_haze);
        p.scale(m_scale, m_scale);
        QLinearGradient gradient(0, 0, 0, 50);
        gradient.setColorAt(0, colour(m_palette.haze, 0.0));
        gradient.setColorAt(1, colour(m_palette.haze, 0.55));
        p.fillRect(QRectF(0, 0, m_width, 50), gradient);
    }
    return m_haze;
}

const WagonSprite &WagonPaintCache::sunGlow()
{
    if (!m_sunGlow) {
        QImage image = transparentImage(devicePixels(120, m_scale), devicePixels(120, m_scale));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(m_scale, m_scale);
        QRadialGradient gradient(QPointF(60, 60), 60);
        gradient.setColorAt(0, colour(m_palette.sun, 0.55));
        gradient.setColorAt(0.35, colour(m_palette.sun, 0.18));
        gradient.setColorAt(1, colour(m_palette.sun, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRectF(0, 0, 120, 120));
        // Ends painting before the image is read to make the sprite.
        p.end();
        m_sunGlow = WagonSprite::fromImage(image);
    }
    return *m_sunGlow;
}

const WagonSprite &WagonPaintCache::shadow()
{
    if (!m_shadow) {
        // The box leaves at least 5 points around the ellipse, a little over three times the blur
        // of 1.6, so the soft edge is not cut off.
        const QRectF box(shadowOrigin, QSizeF(102, 15));
        m_shadow = blurredEllipse(box, QRectF(2, 94.2, 92, 4.8), colour(m_palette.shadow, 0.45), 1.6, m_scale);
    }
    return *m_shadow;
}

const WagonSprite &WagonPaintCache::headlampGlow()
{
    if (!m_headlampGlow) {
        // The margin is 6.6 points on each side, three times the blur of 2.2: 83.6 + 6.6 = 90.2.
        const QRectF box(headlampGlowOrigin, QSizeF(23.2, 23.2));
        m_headlampGlow = blurredEllipse(box, QRectF(90.2, 69.7, 10, 10), colour(m_palette.headlampGlow), 2.2, m_scale);
    }
    return *m_headlampGlow;
}

const WagonSprite &WagonPaintCache::foregroundBand()
{
    if (!m_foregroundBand) {
        // Grass tiles every 2,120 points starting 2.97 to the left, shrubs every 1,060: over one period of the
        // grass the two make one picture, drawn grass first as the scene does, so each tap of the motion blur
        // blends one band instead of two overlapping ones.
        constexpr double period = 2120.0;
        QImage band = transparentImage(devicePixels(period, m_scale), devicePixels(WagonMotion::sceneHeight, m_scale));
        QPainter p(&band);
        const WagonSprite &grass = sprite(WagonImage::ForegroundGrass);
        const WagonSprite &shrubs = sprite(WagonImage::ForegroundShrubs);
        // The second copy starts at 2,117.03 and supplies the last 2.97 points, so the band joins
        // up with its own next tile.
        for (const double x : {-2.97, period - 2.97})
            drawSprite(p, grass, QPoint(int(std::lround(x * m_scale)), 0), band.rect());
        for (const double x : {0.0, WagonLayout::sceneWidth})
            drawSprite(p, shrubs, QPoint(int(std::lround(x * m_scale)), 0), band.rect());
        p.end();
        m_foregroundBand = WagonSprite::fromImage(band);
    }
    return *m_foregroundBand;
}

QImage &WagonPaintCache::puffLayer(QSize size)
{
    // Grows only, keeping the larger of old and new in each direction, so the result can exceed
    // the request and still hold old pixels.
    if (m_puffs.width() < size.width() || m_puffs.height() < size.height())
        m_puffs = QImage(size.expandedTo(m_puffs.size()), QImage::Format_ARGB32_Premultiplied);
    return m_puffs;
}
