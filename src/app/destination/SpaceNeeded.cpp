#include "app/destination/SpaceNeeded.h"

#include "engine/OffloadSession.h"

std::optional<qint64> spaceNeeded(const OffloadSession *session, bool planShown)
{
    if (!session || !planShown || session->phase() == OffloadSession::Phase::finished)
        return std::nullopt;
    return session->newBytes();
}
