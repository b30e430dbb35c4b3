#pragma once

#include "ui/main/AlertText.h"

#include <QtGlobal>

// The words of the two questions asked before files that already have verified copies count as new again: copying
// everything on a card again, and forgetting a card's offload history.
namespace ReoffloadAlert {

// Confirmed by its first button, "Re-offload Everything", which is also the default.
AlertText everythingText(const QString &cardName, qint64 fileCount);
// Confirmed by its destructive second button, "Forget History"; "Cancel" is the default. `fileCount` counts the card's
// files with a verified copy, each once however often it was copied.
// `readyToFormat`: the card may be erased now; forgetting takes that away until it is offloaded again, and the
// question says so. Of a card that is not ready it says nothing of formatting. `changed`: the question is asked again
// and this sentence says what changed since (empty the first time).
AlertText forgetText(const QString &cardName, qint64 fileCount, bool readyToFormat, const QString &changed = {});

} // namespace ReoffloadAlert
