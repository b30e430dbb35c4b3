/*
 * Derives from four conditions which offload fields can be edited and which prompt the project
 * field shows.
 */
#include "app/offload/OffloadFieldsState.h"

OffloadFieldsState OffloadFieldsState::make(bool ready, bool hasNewFiles, bool quickDump, bool needsProject)
{
    // With nothing left to copy, project and camera lock, but quick dump and dates stay open.
    const bool locked = !ready || !hasNewFiles;
    OffloadFieldsState state;
    state.projectEnabled = !locked && !quickDump;
    state.cameraEnabled = !locked;
    state.quickDumpEnabled = ready;
    state.datesEnabled = ready;
    if (quickDump)
        state.projectPrompt = QStringLiteral("Not needed for a quick dump");
    else if (needsProject)
        state.projectPrompt = QStringLiteral("e.g. Coastline");
    else
        state.projectPrompt = QStringLiteral("Optional, not in the template");
    return state;
}
