/*
 * Carries offload choices from one session to another as a plain value.
 */
#include "app/cards/CardChoices.h"

#include "engine/OffloadSession.h"

CardChoices CardChoices::of(const OffloadSession &session)
{
    // Order follows the member declarations; swapping the two ID sets would still compile.
    return {session.reoffloadMode(), session.reoffloadIDs(), session.includedShortIDs(), session.includeAllShort()};
}

void CardChoices::applyTo(OffloadSession &session) const
{
    session.setReoffloadMode(reoffload);
    session.setReoffloadIDs(reoffloadIDs);
    session.setIncludedShortIDs(includedShortIDs);
    session.setIncludeAllShort(includeAllShort);
}
