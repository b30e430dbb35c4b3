#pragma once

#include <QSizeF>
#include <QString>

#include <array>

// The eighteen pictures of the wagon scene. Each is our own SVG whose view box is the size, in points, of the
// rectangle the painter stretches it into, so the same file serves every display scale.
enum class WagonImage {
    Stars,
    StarsExtra,
    MountainsFar,
    Hills,
    Pines,
    OrvelUnlit,
    OrvelLit,
    Firefly,
    RoadDashes,
    SpeedLines,
    HeadlightBeam,
    RoofCargo,
    Body,
    WheelWell,
    Wheel,
    ForegroundGrass,
    ForegroundShrubs,
    ForegroundPines,
};

inline constexpr int wagonImageCount = 18;

inline constexpr std::array<WagonImage, wagonImageCount> allWagonImages{
    WagonImage::Stars,           WagonImage::StarsExtra,      WagonImage::MountainsFar,     WagonImage::Hills,
    WagonImage::Pines,           WagonImage::OrvelUnlit,      WagonImage::OrvelLit,         WagonImage::Firefly,
    WagonImage::RoadDashes,      WagonImage::SpeedLines,      WagonImage::HeadlightBeam,    WagonImage::RoofCargo,
    WagonImage::Body,            WagonImage::WheelWell,       WagonImage::Wheel,            WagonImage::ForegroundGrass,
    WagonImage::ForegroundShrubs, WagonImage::ForegroundPines,
};

// The picture's name, "WagonStars" and so on; its file is ":/wagon/<name>.svg".
QString wagonImageName(WagonImage image);

// The size, in points, of the rectangle the painter draws the picture into.
QSizeF wagonImageSize(WagonImage image);
