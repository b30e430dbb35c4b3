/*
 * Derives the button title and the strip's position from the stored state, with a clean finish
 * deciding between arrived and stopped.
 */
#include "app/offload/OffloadBarState.h"

#include "app/offload/OffloadOutcome.h"

#include <algorithm>

QString OffloadBarState::readyTitle() const
{
    if (!hasSession || newClipCount == 0)
        return QStringLiteral("Offload Files");
    if (newClipCount == 1)
        return QStringLiteral("Offload 1 File");
    return QStringLiteral("Offload ") + QString::number(newClipCount) + QStringLiteral(" Files");
}

bool OffloadBarState::arrived() const
{
    return hasSession && phase == OffloadSession::Phase::finished && summary && OffloadOutcome::isClean(*summary);
}

double OffloadBarState::stripProgress(const OffloadProgress &progress) const
{
    // A clean run fills the strip whatever the byte figures say. Otherwise 150 of 200 bytes gives
    // 0.75, and an unknown total gives 0 without dividing.
    if (arrived())
        return 1.0;
    if (progress.bytesTotal > 0)
        return std::min(1.0, double(progress.bytesDone) / double(progress.bytesTotal));
    return 0.0;
}

bool OffloadBarState::stripStopped() const
{
    return hasSession && phase == OffloadSession::Phase::finished && !arrived();
}
