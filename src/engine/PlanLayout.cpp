/*
 * Gathers each folder of a plan once, using a set for the membership test and a list for
 * first-occurrence order.
 */
#include "engine/PlanLayout.h"

#include <QSet>

namespace PlanLayout {

QStringList folders(const QList<PlannedFile> &plan)
{
    QStringList result;
    QSet<QString> seen;
    for (const PlannedFile &file : plan) {
        if (!seen.contains(file.folder)) {
            seen.insert(file.folder);
            result.append(file.folder);
        }
    }
    return result;
}

} // namespace PlanLayout
