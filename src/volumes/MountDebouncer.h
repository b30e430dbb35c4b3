#pragma once

#include <QHash>
#include <QString>

#include <chrono>

// Remembers when each volume was last offered for import, so that a card that is pulled and pushed back, or reported
// twice, is asked about once. Keyed by volume identity; a steady clock keeps a clock change from silencing prompts.
struct MountDebouncer
{
    using Clock = std::chrono::steady_clock;

    std::chrono::duration<double> interval{20.0};
    QHash<QString, Clock::time_point> lastPrompt;

    // True, and `now` recorded for the key, unless the key was allowed less than `interval` before `now`. A refusal
    // leaves the earlier stamp.
    bool shouldPrompt(const QString &key, Clock::time_point now);
};
