#pragma once

#include "engine/OffloadSummary.h"

#include <QString>

#include <optional>

// How a finished offload ended, in the words and the symbol of the completion row.
struct OffloadOutcome
{
    enum class Ending { cancelled, problems, complete };

    static Ending ending(const OffloadSummary &summary);
    // Not cancelled, nothing failed and at least one copy: the wagon arrives and the check mark is drawn.
    static bool isClean(const OffloadSummary &summary);
    // Something failed, in a cancelled run too: there are failure lines the user has yet to read.
    static bool hasProblems(const OffloadSummary &summary);

    static QString title(Ending ending); // "Offload Cancelled", "Finished with Problems", "Offload Complete"
    static QString symbol(Ending ending);

    // The count line: "12 copied · 3 skipped · 0 failed", then the eject error, else the ejected note.
    static QString subtitle(const OffloadSummary &summary, const std::optional<QString> &ejectError, bool cardRemoved);
};
