#pragma once

#include "engine/OffloadSummary.h"

#include <QString>

#include <optional>

// The short texts shown for a card and during and after an offload.
namespace OffloadFormatting {

// "3 new files", "No new files · 2 ignored", "12 copied", …; a given copied count replaces the new-file count.
QString cardDetail(qint64 newFiles, std::optional<qint64> copied, qint64 ignored);

// Seconds left at the average rate so far; absent until there is a rate to trust.
std::optional<double> estimatedSecondsRemaining(qint64 bytesDone, qint64 bytesTotal, double elapsedSeconds);

// "Estimating time…", "Almost done", "Less than a minute left", "About 1 hr 5 min left", …
QString etaText(std::optional<double> secondsLeft);

// "3 copied · 1 skipped · 0 failed"
QString summaryLine(const OffloadSummary &summary);

} // namespace OffloadFormatting
