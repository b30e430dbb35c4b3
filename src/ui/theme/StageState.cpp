/*
 * Maps each stage state to a fixed phrase, with an empty string for values outside the enum.
 */
#include "ui/theme/StageState.h"

QString spokenStageState(StageState state)
{
    switch (state) {
    case StageState::pending:
        return QStringLiteral("not started");
    case StageState::active:
        return QStringLiteral("needs your attention");
    case StageState::done:
        return QStringLiteral("complete");
    }
    return QString();
}
