#pragma once

#include "app/onboarding/OnboardingDraft.h"

#include <QStringList>

#include <optional>

class AppSettings;
class DestinationStore;
class PresetStore;

// What saving the wizard did: the preset as the store keeps it, and every write that did not reach the disk, as the
// stores worded it. The preset is kept in memory either way; a failed write is shown to the user, never dropped.
struct OnboardingApplied
{
    OffloadPreset preset;
    QStringList problems;
};

// Turns a finished draft into configuration, in a fixed order: the three settings, the favorite destination (and
// the default), the new preset, then, when asked, the preset as the current setup.
namespace OnboardingApplier {

OnboardingApplied apply(const OnboardingDraft &draft, AppSettings &settings, DestinationStore &destinations,
                        PresetStore &presets);
// Whether making `path` the default is a real choice: some favorite other than the one at `path` exists.
bool canChooseDefault(const std::optional<QString> &path, const DestinationStore &destinations);

} // namespace OnboardingApplier
