#pragma once

#include "app/media/ListScope.h"
#include "app/offload/NothingToCopy.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// What the media stage shows around its lists: the panel's state, the page it shows and the offload fields, as one
// value that the stage compares with the last one it told.
struct MediaStageState
{
    bool hasSession = false;
    bool scanning = false;
    bool ready = false;
    bool needsAttention = false;
    bool cardIsEmpty = true;
    bool grid = false;
    ListScope shownScope = ListScope::toCopy;
    bool nothingNew = true;
    // The card's new files wait for their names: the to-copy list has nothing to show yet.
    bool namesPending = false;
    // Why the to-copy list is empty although the card has files, while it is shown so.
    std::optional<NothingToCopy> nothingToCopy;
    QString projectInput;
    bool quickDump = false;
    QStringList recentProjects;
    bool needsProject = false;
    bool needsCamera = false;
    std::optional<QUuid> cameraID;

    friend bool operator==(const MediaStageState &, const MediaStageState &) = default;
};
