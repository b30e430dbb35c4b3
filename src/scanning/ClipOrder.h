#pragma once

#include "scanning/Clip.h"

#include <QDateTime>
#include <QList>

namespace Offloader {

// Capture order: by creation date, else modification date, else `now` (read once, so undated clips follow every
// clip dated in the past and sort among themselves by path); ties by relative path in code-point order after
// canonical composition. Stable; the argument is not changed.
QList<Clip> order(const QList<Clip> &clips);
QList<Clip> order(const QList<Clip> &clips, const QDateTime &now);

} // namespace Offloader
