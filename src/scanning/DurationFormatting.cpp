/*
 * Turns a number of seconds into display text: both formatters first reduce the double to whole
 * 64-bit seconds, then build the string with integer arithmetic.
 */
#include "scanning/DurationFormatting.h"

#include <cmath>
#include <limits>

namespace {

// Truncation or flooring into 64 bits without undefined behaviour for values outside the range.
qint64 toWhole(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    // 9.2e18 lies just below 2^63 (about 9.223e18), so the cast below stays within range.
    if (seconds >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(seconds);
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace DurationFormatting {

QString threshold(double seconds)
{
    const qint64 whole = toWhole(seconds);
    return whole == 1 ? QStringLiteral("1 second") : QString::number(whole) + QStringLiteral(" seconds");
}

QString shortText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) ? toWhole(std::floor(seconds)) : 0;
    const qint64 t = std::max<qint64>(0, whole);
    // 3725 seconds give 3725 / 3600 = 1, (3725 / 60) % 60 = 2 and 3725 % 60 = 5: "1:02:05".
    if (whole >= 3600)
        return QString::number(t / 3600) + u':' + twoDigits((t / 60) % 60) + u':' + twoDigits(t % 60);
    return QString::number(t / 60) + u':' + twoDigits(t % 60);
}

} // namespace DurationFormatting
