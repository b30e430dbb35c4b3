/*
 * Builds the application model in a fixed order, handing `defaults` on by address, so no copy is
 * made here.
 */
#include "app/MakeModel.h"

#include "stores/LegacyMigration.h"

std::unique_ptr<AppModel> makeModel(Defaults &defaults, AppModel::Parts parts)
{
    LegacyMigration::runOnce(defaults);
    parts.defaults = &defaults;
    auto model = std::make_unique<AppModel>(std::move(parts));
    model->importPrompter().registerWithNotificationCenter();
    return model;
}
