#pragma once

#include <QString>

// Which of the offload fields (project, camera, quick dump, dates) accept input, and what the empty project field
// invites the user to type.
struct OffloadFieldsState
{
    bool projectEnabled = true;
    bool cameraEnabled = true;
    bool quickDumpEnabled = true;
    bool datesEnabled = true;
    QString projectPrompt;

    // `ready`: the session's phase; `hasNewFiles`: something is left to copy; `needsProject`: the templates in force
    // use the project token.
    static OffloadFieldsState make(bool ready, bool hasNewFiles, bool quickDump, bool needsProject);

    friend bool operator==(const OffloadFieldsState &, const OffloadFieldsState &) = default;
};
