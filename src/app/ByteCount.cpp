/*
 * Turns a byte count into short text by picking a decimal unit, rounding to that unit's decimals
 * and trimming the zeros left over.
 */
#include "app/ByteCount.h"

#include <array>
#include <cmath>
#include <cstdlib>

QString ByteCount::fileStyle(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const qint64 magnitude = bytes < 0 ? -bytes : bytes;
    if (magnitude == 1)
        return QString::number(bytes) + QStringLiteral(" byte");
    if (magnitude < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    struct Unit { const char *name; int decimals; };
    static constexpr std::array<Unit, 5> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}}};
    double value = double(bytes) / 1000.0;
    size_t index = 0;
    // Moves up a unit once the rounded value would read 1000 or more.
    while (index + 1 < units.size()) {
        // The test uses the rounded value: 999999 bytes is 999.999 KB, which would print as 1000
        // KB, so it moves up and reads 1 MB. The last unit has no next one and may pass 1000.
        const double scale = std::pow(10.0, units[index].decimals);
        if (std::abs(std::round(value * scale) / scale) < 1000.0)
            break;
        value /= 1000.0;
        ++index;
    }
    QString number = QString::number(value, 'f', units[index].decimals);
    // Only digits after a point are trimmed; without this check 100 KB would lose its zeros.
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    return number + u' ' + QLatin1String(units[index].name);
}
