#pragma once

#include "ui/wagon/WagonFrame.h"
#include "ui/wagon/WagonImage.h"
#include "ui/wagon/WagonPalette.h"
#include "ui/wagon/WagonScene.h"

#include <QImage>

#include <optional>
#include <vector>

class QPainter;
class WagonPaintCache;

// Draws one frame of the wagon scene: a dusk sky with stars and a setting sun, three bands of scenery scrolling at
// their own pace, the road and the progress trail, the wagon with its shadow, lamp, bobbing body and turning wheels,
// dust and speed lines, the cabin at the road's end with smoke, lit windows and fireflies, and a foreground that
// blurs with speed. The scene is 112 points tall and as wide as the canvas; everything the painter can prepare ahead
// lives in the cache.
class WagonPainter
{
public:
    WagonPainter(const WagonFrame &frame, double width, const WagonPalette &palette = {});

    // Draws the frame with its top-left corner at the painter's origin, at the painter's device pixel ratio.
    void paint(QPainter &painter, WagonPaintCache &cache) const;

    // Draws the frame into the cache's frame buffer at `scale` device pixels per point and returns it (a null image
    // for a width of 0 or less). The image's device pixel ratio is `scale`.
    const QImage &render(WagonPaintCache &cache, double scale) const;

private:
    struct Canvas;

    void sky(Canvas &canvas) const;
    void band(Canvas &canvas, WagonImage image, double k, double period) const;
    void haze(Canvas &canvas) const;
    void orvel(Canvas &canvas) const;
    void road(Canvas &canvas) const;
    void trail(Canvas &canvas) const;
    void effects(Canvas &canvas) const;
    void wagon(Canvas &canvas) const;
    void foreground(Canvas &canvas) const;
    void hairline(Canvas &canvas) const;
    void puffs(Canvas &canvas, const std::vector<WagonScene::Puff> &puffs, double originX, quint32 rgb,
               double blur) const;

    WagonFrame m_frame;
    double m_width;
    WagonPalette m_palette;
    double m_wagonX;
    std::optional<double> m_cabinOffset;
};
