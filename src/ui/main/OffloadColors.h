#pragma once

#include <QColor>

// The warning colour of the offload bar's results, for light and dark windows.
namespace OffloadColors {

inline QColor orange(bool dark)
{
    return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

} // namespace OffloadColors
