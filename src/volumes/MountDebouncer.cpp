/*
 * Throttles prompts per key by comparing `now` with the stamp of the last allowed one.
 */
#include "volumes/MountDebouncer.h"

bool MountDebouncer::shouldPrompt(const QString &key, Clock::time_point now)
{
    const auto stamp = lastPrompt.constFind(key);
    if (stamp != lastPrompt.cend() && interval > now - *stamp)
        return false;
    lastPrompt.insert(key, now);
    return true;
}
