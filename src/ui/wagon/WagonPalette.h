#pragma once

#include <QtGlobal>

// The colours the wagon painter draws with, as 0xRRGGBB. The defaults are the scene's own dusk; the theme may hand
// in others (the trail's progress and done colours follow the accent, for instance) without the painter knowing it.
// The pictures keep their own colours.
struct WagonPalette
{
    quint32 skyTop = 0x1D1E22;
    quint32 skyUpper = 0x232A35;  // at 0.45 of the height
    quint32 skyLower = 0x3A3A47;  // at 0.75
    quint32 skyHorizon = 0x5A4A4E;
    quint32 sun = 0xF1B985;
    quint32 haze = 0x5A4A4E;
    quint32 smoke = 0xCFCBC6;
    quint32 road = 0x202022;
    quint32 roadEdge = 0x38383B;
    quint32 verge = 0x141A18;
    quint32 trailProgress = 0x0A84FF;
    quint32 trailDone = 0x30D158;
    quint32 dust = 0xCDBBA0;
    quint32 headlampGlow = 0xFFE9B8;
    quint32 shadow = 0x000000;
    quint32 hairline = 0xFFFFFF;

    friend bool operator==(const WagonPalette &, const WagonPalette &) = default;
};
