#pragma once

#include "ui/main/AlertText.h"

#include <QtGlobal>

// The words of the two questions asked before files that already have verified copies count as new again: copying
// everything on a card again, and forgetting a card's offload history.
namespace ReoffloadAlert {

// Confirmed by its first button, "Re-offload Everything", which is also the default.
AlertText everythingText(const QString &cardName, qint64 fileCount);
// Confirmed by its destructive second button, "Forget History"; "Cancel" is the default.
AlertText forgetText(const QString &cardName, qint64 entryCount);

} // namespace ReoffloadAlert
