/*
 * Maps each image of the wagon scene to its resource name and to its size. The two switches stand
 * apart but cover the same enumerators, so a new image needs a case in both.
 */
#include "ui/wagon/WagonImage.h"

// Each name is the enumerator's own with "Wagon" in front. The switch has no default, which lets a
// compiler that checks enum switches warn about a forgotten case.
QString wagonImageName(WagonImage image)
{
    switch (image) {
    case WagonImage::Stars: return QStringLiteral("WagonStars");
    case WagonImage::StarsExtra: return QStringLiteral("WagonStarsExtra");
    case WagonImage::MountainsFar: return QStringLiteral("WagonMountainsFar");
    case WagonImage::Hills: return QStringLiteral("WagonHills");
    case WagonImage::Pines: return QStringLiteral("WagonPines");
    case WagonImage::OrvelUnlit: return QStringLiteral("WagonOrvelUnlit");
    case WagonImage::OrvelLit: return QStringLiteral("WagonOrvelLit");
    case WagonImage::Firefly: return QStringLiteral("WagonFirefly");
    case WagonImage::RoadDashes: return QStringLiteral("WagonRoadDashes");
    case WagonImage::SpeedLines: return QStringLiteral("WagonSpeedLines");
    case WagonImage::HeadlightBeam: return QStringLiteral("WagonHeadlightBeam");
    case WagonImage::RoofCargo: return QStringLiteral("WagonRoofCargo");
    case WagonImage::Body: return QStringLiteral("WagonBody");
    case WagonImage::WheelWell: return QStringLiteral("WagonWheelWell");
    case WagonImage::Wheel: return QStringLiteral("WagonWheel");
    case WagonImage::ForegroundGrass: return QStringLiteral("WagonForegroundGrass");
    case WagonImage::ForegroundShrubs: return QStringLiteral("WagonForegroundShrubs");
    case WagonImage::ForegroundPines: return QStringLiteral("WagonForegroundPines");
    }
    // Reached only by a value outside the listed enumerators, which gets a null string.
    return {};
}

QSizeF wagonImageSize(WagonImage image)
{
    switch (image) {
    // Some sizes are fractional, here and for the foreground grass, so the result is a QSizeF;
    // whole numbers would alter their proportions.
    case WagonImage::Stars: return {1060.43, 40};
    case WagonImage::StarsExtra: return {520, 40};
    case WagonImage::MountainsFar: return {1060, 112};
    case WagonImage::Hills: return {1060, 112};
    case WagonImage::Pines: return {1067, 112};
    // The unlit and lit pictures share one size, so either fits the same rectangle.
    case WagonImage::OrvelUnlit: return {130, 66.9};
    case WagonImage::OrvelLit: return {130, 66.9};
    case WagonImage::Firefly: return {6, 6};
    case WagonImage::RoadDashes: return {2120, 2};
    case WagonImage::SpeedLines: return {65, 17};
    case WagonImage::HeadlightBeam: return {57, 16};
    case WagonImage::RoofCargo: return {78, 20};
    case WagonImage::Body: return {97, 28};
    case WagonImage::WheelWell: return {18, 9};
    case WagonImage::Wheel: return {14, 14};
    case WagonImage::ForegroundGrass: return {2122.9, 112};
    case WagonImage::ForegroundShrubs: return {1060, 122};
    case WagonImage::ForegroundPines: return {1060, 120};
    }
    // A default QSizeF is -1 by -1, so isValid() tells this result from a real size.
    return {};
}
