#pragma once

#include "app/ModelFixture.h"

// An application model on temporary stores and hand-made mounts, touching nothing of the desktop, with the two tray
// settings as a launch finds them.
struct EntryRig : ModelRig
{
    explicit EntryRig(bool keepRunning = false, bool showIcon = true);
};
