#pragma once

#include "ui/main/AlertText.h"

#include <QtGlobal>

// The words of the two questions asked before files that already have verified copies count as new again: copying
// everything on a card again, and forgetting a card's offload history.
namespace ReoffloadAlert {

// Confirmed by its first button, "Re-offload Everything", which is also the default.
AlertText everythingText(const QString &cardName, qint64 fileCount);
// Confirmed by its destructive second button, "Forget History"; "Cancel" is the default.
// `readyToFormat`: the card may be erased now; forgetting takes that away until it is offloaded again, and the
// question says so. Of a card that is not ready it says nothing of formatting.
AlertText forgetText(const QString &cardName, qint64 entryCount, bool readyToFormat);

} // namespace ReoffloadAlert
