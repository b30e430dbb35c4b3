/*
 * Writes both tray settings once the inherited rig has built its model.
 */
#include "orvel/EntryFixture.h"

EntryRig::EntryRig(bool keepRunning, bool showIcon)
{
    model->settings().setKeepRunningInMenuBar(keepRunning);
    model->settings().setShowMenuBarIcon(showIcon);
}
