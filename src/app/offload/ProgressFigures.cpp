/*
 * Computes the numbers and texts of the progress row from one snapshot, a start time and the
 * present time, then joins them into display and spoken strings.
 */
#include "app/offload/ProgressFigures.h"

#include "app/ByteCount.h"
#include "engine/OffloadFormatting.h"

#include <algorithm>

ProgressFigures ProgressFigures::of(const OffloadProgress &progress, const std::optional<QDateTime> &startedAt,
                                    const QDateTime &now)
{
    ProgressFigures figures;
    figures.verifying = progress.isVerifying;
    figures.currentFile = progress.currentFile;
    // Milliseconds keep the fraction of a second; without a start time the elapsed time is 0.
    const double elapsed = startedAt ? double(startedAt->msecsTo(now)) / 1000.0 : 0.0;
    figures.timeLeft = OffloadFormatting::etaText(
        OffloadFormatting::estimatedSecondsRemaining(progress.bytesDone, progress.bytesTotal, elapsed));
    // An empty total leaves the percent at 0 and avoids dividing by zero.
    if (progress.bytesTotal > 0) {
        // 999 of 1000 bytes gives 99, and 1100 of 1000 is capped at 100.
        const double fraction = std::min(1.0, double(progress.bytesDone) / double(progress.bytesTotal));
        figures.percent = std::max(0, int(fraction * 100.0));
    }
    // Two done of 10 shows file 3; all 10 done stays at 10. A total of 0 gives 1.
    figures.fileNumber = std::min(progress.filesDone + 1, std::max<qint64>(progress.filesTotal, 1));
    figures.filesTotal = progress.filesTotal;
    figures.bytes = ByteCount::fileStyle(progress.bytesDone) + QStringLiteral(" of ")
                    + ByteCount::fileStyle(progress.bytesTotal);
    return figures;
}

QString ProgressFigures::stage() const
{
    return verifying ? QStringLiteral("Verifying") : QStringLiteral("Copying");
}

QString ProgressFigures::percentText() const
{
    return QString::number(percent) + u'%';
}

QString ProgressFigures::fileCount() const
{
    return QString::number(fileNumber) + QStringLiteral(" of ") + QString::number(filesTotal);
}

QString ProgressFigures::accessibleValue() const
{
    return QString::number(percent) + QStringLiteral(" percent. File ") + fileCount() + QStringLiteral(". ") + bytes
           + QStringLiteral(". ") + timeLeft;
}
