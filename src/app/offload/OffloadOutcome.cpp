/*
 * Turns a run's summary into its ending, the title and symbol for that ending, and the subtitle
 * line.
 */
#include "app/offload/OffloadOutcome.h"

#include "engine/OffloadFormatting.h"

// Cancelling outranks failures: a cancelled run with 2 failed files ends as cancelled, and
// hasProblems still reports them. Complete does not imply clean, since a run that copied nothing
// also lands there.
OffloadOutcome::Ending OffloadOutcome::ending(const OffloadSummary &summary)
{
    if (summary.cancelled)
        return Ending::cancelled;
    if (summary.failed > 0)
        return Ending::problems;
    return Ending::complete;
}

bool OffloadOutcome::isClean(const OffloadSummary &summary)
{
    return !summary.cancelled && summary.failed == 0 && summary.copied >= 1;
}

bool OffloadOutcome::hasProblems(const OffloadSummary &summary)
{
    return summary.failed > 0 || !summary.failures.isEmpty();
}

QString OffloadOutcome::title(Ending ending)
{
    switch (ending) {
    case Ending::cancelled:
        return QStringLiteral("Offload Cancelled");
    case Ending::problems:
        return QStringLiteral("Finished with Problems");
    case Ending::complete:
        // Leaves the switch for the return below it, so the function returns a title on every
        // path.
        break;
    }
    return QStringLiteral("Offload Complete");
}

QString OffloadOutcome::symbol(Ending ending)
{
    switch (ending) {
    case Ending::cancelled:
        return QStringLiteral("xmark.octagon.fill");
    case Ending::problems:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Ending::complete:
        break;
    }
    return QStringLiteral("checkmark.circle.fill");
}

QString OffloadOutcome::subtitle(const OffloadSummary &summary, const std::optional<QString> &ejectError,
                                 bool cardRemoved)
{
    QString line = OffloadFormatting::summaryLine(summary);
    // An eject error wins over the removed note, so the line never shows both.
    if (ejectError)
        line += QStringLiteral(" \u2014 ") + *ejectError;
    else if (cardRemoved)
        line += QStringLiteral(" \u2014 card ejected, safe to remove");
    return line;
}
