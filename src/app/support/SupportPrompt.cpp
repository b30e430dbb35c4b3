/*
 * Decides whether the support card may appear and, through the store, records a showing before the
 * card becomes visible, so it counts towards the limit even when the user gives no answer.
 */
#include "app/support/SupportPrompt.h"

namespace SupportPrompt {

bool isDue(const SupportPromptState &state, const QDateTime &now)
{
    if (state.neverAskAgain || state.timesShown >= maximumTimesShown
        || state.successfulOffloads < minimumCleanOffloads)
        return false;
    // A clock set back before the first launch gives negative seconds, which also count as too
    // early.
    if (!state.firstLaunch || state.firstLaunch->secsTo(now) < minimumSecondsSinceFirstLaunch)
        return false;
    return !state.nextAskDate || *state.nextAskDate <= now;
}

bool showIfDue(SupportPromptStore &store, const QDateTime &now, bool busy)
{
    if (busy || store.isShowing() || !isDue(store.state(), now))
        return false;
    SupportPromptState state = store.state();
    ++state.timesShown;
    store.setState(state);
    store.save();
    store.setShowing(true);
    return true;
}

} // namespace SupportPrompt
