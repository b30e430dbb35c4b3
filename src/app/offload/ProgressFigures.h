#pragma once

#include "engine/OffloadProgress.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the progress row shows of one snapshot of a running offload, worked out at one instant: the stage, the file,
// the percent, the file count, the bytes and the time left.
struct ProgressFigures
{
    bool verifying = false;
    QString currentFile;
    int percent = 0;         // truncated: 99.9 % is 99
    qint64 fileNumber = 0;   // the file being worked on, never past the total
    qint64 filesTotal = 0;
    QString bytes;           // "1.2 GB of 3 GB"
    QString timeLeft;        // "Estimating time…", "About 4 min left", …

    // `startedAt` absent counts as starting now.
    static ProgressFigures of(const OffloadProgress &progress, const std::optional<QDateTime> &startedAt,
                              const QDateTime &now);

    QString stage() const;         // "Copying" or "Verifying"
    QString percentText() const;   // "42%"
    QString fileCount() const;     // "3 of 10"
    // "42 percent. File 3 of 10. 1.2 GB of 3 GB. About 4 min left"
    QString accessibleValue() const;

    friend bool operator==(const ProgressFigures &, const ProgressFigures &) = default;
};
