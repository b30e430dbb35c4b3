#pragma once

#include "app/AppMainWindowModel.h"
#include "app/AppModel.h"
#include "app/AppModelMediaHost.h"
#include "app/offload/OffloadBarFeed.h"
#include "ui/destination/DestinationParts.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/settings/PresetParts.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/shell/TrayItem.h"

// Each view is given the parts of the application model it shows and acts on, never the model itself: here they are
// taken from the one model, for the application and for the tests that put its windows together.
namespace ViewParts {

inline PresetParts presets(AppModel &model)
{
    return {model.presets(),      model.presetController(), model.settings(),         model.destinations(),
            model.cameras(),      model.cardController(),   model.offloadController()};
}

inline SettingsWindow::Sources settings(AppModel &model)
{
    return {presets(model), model.loginItem(), model.destinationController()};
}

inline DestinationParts destination(AppModel &model)
{
    return {model.settings(),          model.destinations(),      model.destinationController(),
            model.cardController(),     model.offloadController(), model.previewPlanner()};
}

inline OffloadBarFeed::Sources offloadBar(AppModel &model)
{
    return {model.cardController(), model.cardActions(), model.offloadController(), model.destinationController(),
            model.settings(), model.previewPlanner()};
}

inline AppMainWindowModel::Sources mainWindow(AppModel &model)
{
    return {model.watcher(),       model.settings(),          model.cardController(),   model.cardActions(),
            model.cardQuestions(), model.historyController(), model.offloadController(), model.heldCards(), model.statusLine()};
}

inline AppModelMediaHost::Sources media(AppModel &model)
{
    return {model.cardController(), model.settings(), model.ledger(), model.cameras(), model.offloadController()};
}

inline TrayItem::Parts tray(AppModel &model)
{
    return {model.settings(), model.watcher(), model.importPrompter(), model.cardController()};
}

inline OnboardingLauncher::Stores onboarding(AppModel &model)
{
    return {model.settings(), model.destinations(), model.presets(), model.ledger(), model.watcher()};
}

} // namespace ViewParts
