#pragma once

#include <QStringList>

// What one offload did, handed back when the run ends.
struct OffloadSummary
{
    qint64 copied = 0;   // files copied and verified in this run
    qint64 skipped = 0;  // files left on the card: offloaded before, or short clips the rule leaves
    qint64 failed = 0;
    bool cancelled = false;
    QStringList failures; // "relative/path: what went wrong", in the order the failures happened

    friend bool operator==(const OffloadSummary &, const OffloadSummary &) = default;
};
