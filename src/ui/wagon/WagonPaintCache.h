#pragma once

#include "ui/wagon/WagonImage.h"
#include "ui/wagon/WagonPalette.h"
#include "ui/wagon/WagonSprite.h"

#include <QImage>
#include <QPointF>

#include <array>
#include <optional>

// Everything the wagon painter can prepare ahead of a frame, so that a frame is mostly blits: the pictures rendered
// at the display scale, the layers that never move (the sky with its stars, the haze, the sun's glow, the wagon's
// shadow and lamp glow, the foreground's grass and shrubs as one band), and the frame and scratch buffers. The
// pictures and fixed sprites are kept per scale, the sky and haze per width, scale and palette. One cache belongs to
// one strip; it is not shared between threads.
class WagonPaintCache
{
public:
    WagonPaintCache();

    // Fits the cache to a canvas `width` points wide drawn at `scale` device pixels per point with `palette`; what
    // no longer fits is dropped and made again on use.
    void prepare(double width, double scale, const WagonPalette &palette);

    double scale() const { return m_scale; }
    double width() const { return m_width; }
    QSize frameSize() const { return m_frame.size(); }

    // One of the eighteen pictures at the current scale, rendered on first use.
    const WagonSprite &sprite(WagonImage image);

    const QImage &sky();               // the whole canvas: the sky's gradient and its stars, opaque
    const QImage &haze();              // the haze band, from 40 points down, the canvas's width
    const WagonSprite &sunGlow();      // the sun's glow, 120 points across, at full opacity
    const WagonSprite &shadow();       // the wagon's blurred shadow; its top-left is at shadowOrigin
    const WagonSprite &headlampGlow(); // the lamp's blurred glow; its top-left is at headlampGlowOrigin
    const WagonSprite &foregroundBand(); // grass and shrubs over one period of 2,120 points

    static constexpr QPointF shadowOrigin{-3.0, 89.2};       // in the wagon's space, points
    static constexpr QPointF headlampGlowOrigin{83.6, 63.1}; // in the wagon's space, points

    QImage &frame() { return m_frame; }  // the canvas, device pixels
    QImage &layer() { return m_layer; }  // scratch of the canvas's size for layers that span it
    QImage &puffLayer(QSize size);       // scratch for the small blurred particle layers

private:
    WagonSprite renderPicture(WagonImage image) const;

    double m_scale = 0.0;
    double m_width = -1.0;
    WagonPalette m_palette;
    std::array<std::optional<WagonSprite>, wagonImageCount> m_sprites;
    QImage m_sky;
    QImage m_haze;
    std::optional<WagonSprite> m_sunGlow;
    std::optional<WagonSprite> m_shadow;
    std::optional<WagonSprite> m_headlampGlow;
    std::optional<WagonSprite> m_foregroundBand;
    QImage m_frame;
    QImage m_layer;
    QImage m_puffs;
};
