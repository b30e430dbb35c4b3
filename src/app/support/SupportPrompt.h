#pragma once

#include "app/support/SupportPromptStore.h"

#include <QDateTime>

// When the support card asks. Asking someone who has just installed Orvel, or who is in the middle of an offload,
// would only be in the way: the card comes after a few clean offloads and a week of use, at a start with nothing
// running, never again after "Don’t Ask Again" or "Support Orvel", not before a "Maybe Later" has run out, and at most
// a few times in all.
namespace SupportPrompt {

inline constexpr qint64 minimumCleanOffloads = 3;
inline constexpr qint64 minimumSecondsSinceFirstLaunch = 7 * 86400;
inline constexpr qint64 maximumTimesShown = 3;

bool isDue(const SupportPromptState &state, const QDateTime &now);

// Shows the card when it is due and nothing is running: counts the showing and saves it. True when shown.
bool showIfDue(SupportPromptStore &store, const QDateTime &now, bool busy);

} // namespace SupportPrompt
