#pragma once

#include "engine/PlannedFile.h"

#include <QList>
#include <QStringList>

namespace PlanLayout {

// The distinct destination folders of a plan, in the order they first occur; compared exactly, case included.
QStringList folders(const QList<PlannedFile> &plan);

} // namespace PlanLayout
