/*
 * Adds up the bytes of the session's new clips, or gives none when there is no figure to show.
 */
#include "app/destination/SpaceNeeded.h"

#include "engine/OffloadSession.h"
#include "scanning/ClipCounts.h"

std::optional<qint64> spaceNeeded(const OffloadSession *session, bool planShown)
{
    if (!session || !planShown || session->phase() == OffloadSession::Phase::finished)
        return std::nullopt;
    return ClipCounts::bytes(session->newClips());
}
