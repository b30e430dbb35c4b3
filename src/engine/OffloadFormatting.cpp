/*
 * Builds short English texts from counts and times, and estimates the time an offload still needs.
 * The estimate and its wording are separate steps: estimatedSecondsRemaining() gives seconds or
 * nothing, and etaText() words either case.
 */
#include "engine/OffloadFormatting.h"

#include <cmath>
#include <limits>

namespace OffloadFormatting {

namespace {
const QString middleDot = QStringLiteral(" \u00B7 ");
}

QString cardDetail(qint64 newFiles, std::optional<qint64> copied, qint64 ignored)
{
    QString text;
    // A given count wins even when it is zero: cardDetail(5, 0, 0) reads "0 copied".
    if (copied)
        text = QString::number(*copied) + QStringLiteral(" copied");
    else if (newFiles == 0)
        text = QStringLiteral("No new files");
    else if (newFiles == 1)
        text = QStringLiteral("1 new file");
    else
        text = QString::number(newFiles) + QStringLiteral(" new files");
    if (ignored >= 1)
        text += middleDot + QString::number(ignored) + QStringLiteral(" ignored");
    return text;
}

std::optional<double> estimatedSecondsRemaining(qint64 bytesDone, qint64 bytesTotal, double elapsedSeconds)
{
    if (bytesTotal <= 0)
        return std::nullopt;
    // Tested before the elapsed time, so a copy that is done within two seconds still gets 0 and
    // not an absent estimate.
    if (bytesDone >= bytesTotal)
        return 0.0;
    if (bytesDone <= 0 || std::isnan(elapsedSeconds) || elapsedSeconds < 2.0)
        return std::nullopt;
    // 300 of 1200 bytes in 10 seconds make 30 bytes a second, and the other 900 bytes take 30
    // seconds.
    const double rate = double(bytesDone) / elapsedSeconds;
    // An endless elapsed time gives a rate of 0, which must not reach the division.
    if (!(rate > 0))
        return std::nullopt;
    return double(bytesTotal - bytesDone) / rate;
}

QString etaText(std::optional<double> secondsLeft)
{
    // A value that is not a number or endless has no honest estimate either.
    if (!secondsLeft || !std::isfinite(*secondsLeft))
        return QStringLiteral("Estimating time\u2026");
    const double seconds = *secondsLeft;
    if (seconds <= 0)
        return QStringLiteral("Almost done");
    if (seconds < 60)
        return QStringLiteral("Less than a minute left");
    // Rounding up keeps the text from promising too little: 61 seconds read as 2 minutes, and 3541
    // seconds as 60, which becomes "About 1 hr left".
    const double roundedUp = std::ceil(seconds / 60);
    // Converting a double beyond the range of qint64 is undefined, so huge values are capped
    // first.
    const qint64 minutes = roundedUp >= 9.0e18 ? std::numeric_limits<qint64>::max() : qint64(roundedUp);
    if (minutes > 59) {
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        if (rest == 0)
            return QStringLiteral("About ") + QString::number(hours) + QStringLiteral(" hr left");
        return QStringLiteral("About ") + QString::number(hours) + QStringLiteral(" hr ") + QString::number(rest)
               + QStringLiteral(" min left");
    }
    return QStringLiteral("About ") + QString::number(minutes) + QStringLiteral(" min left");
}

QString summaryLine(const OffloadSummary &summary)
{
    return QString::number(summary.copied) + QStringLiteral(" copied") + middleDot + QString::number(summary.skipped)
           + QStringLiteral(" skipped") + middleDot + QString::number(summary.failed) + QStringLiteral(" failed");
}

} // namespace OffloadFormatting
