/*
 * Writes the choices of an onboarding draft into the settings, the destination store and the
 * preset store, and returns the stored preset with the problems met on the way. The destination is
 * saved before the preset, because the preset takes its bookmark from the matching favorite. A
 * problem is noted but does not stop the steps after it.
 */
#include "app/onboarding/OnboardingApplier.h"

#include "stores/AppSettings.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"

#include <QDir>

namespace OnboardingApplier {

// True when some favorite other than the one at this path exists. With no favorites, or only this
// one, there is nothing else to be the default.
bool canChooseDefault(const std::optional<QString> &path, const DestinationStore &destinations)
{
    const std::optional<FavoriteDestination> atPath = destinations.favoriteForPath(path);
    for (const FavoriteDestination &favorite : destinations.favorites())
        if (!atPath || favorite.id != atPath->id)
            return true;
    return false;
}

OnboardingApplied apply(const OnboardingDraft &draft, AppSettings &settings, DestinationStore &destinations,
                        PresetStore &presets)
{
    OnboardingApplied applied;
    // Keeps each message once, however often it is reported.
    const auto note = [&applied](const QString &error) {
        if (!error.isEmpty() && !applied.problems.contains(error))
            applied.problems.append(error);
    };
    // Every failed write of this save, as the store words it the moment it fails (a store keeps only its last one).
    const QMetaObject::Connection destinationErrors = QObject::connect(
        &destinations, &DestinationStore::lastErrorChanged, [&] { note(destinations.lastError()); });
    const QMetaObject::Connection presetErrors =
        QObject::connect(&presets, &PresetStore::lastErrorChanged, [&] { note(presets.lastError()); });

    settings.setEjectAfterOffload(draft.ejectAfterOffload);
    settings.setPlaySuccessSound(draft.playSuccessSound);
    settings.setAskToImport(draft.askToImport);

    if (draft.destinationPath) {
        const QString &path = *draft.destinationPath;
        const bool choice = canChooseDefault(path, destinations);
        // The suggested videos folder may not exist yet on a fresh account.
        if (!path.isEmpty() && !QDir(path).exists() && !QDir().mkpath(path))
            note(QStringLiteral("Couldn’t create the folder “%1”.").arg(path));
        // An existing favorite is reused, so the same folder is not added twice.
        std::optional<FavoriteDestination> favorite = destinations.favoriteForPath(path);
        if (!favorite)
            favorite = destinations.add(path);
        // Without another favorite, this one becomes the default even if the draft did not ask for
        // it.
        if (draft.makeDefaultDestination || !choice)
            destinations.setDefault(favorite->id);
    }

    OffloadPreset made = draft.makePreset(settings.fileRules());
    // The preset's folder is the favorite's, found by its drive wherever that is mounted later.
    if (const std::optional<FavoriteDestination> favorite = destinations.favoriteForPath(made.destinationPath))
        made.destinationBookmark = favorite->bookmark;
    // The preset as the store returns it is used from here on, so the id marked active is the
    // stored one.
    applied.preset = presets.add(made);

    if (draft.useNow) {
        settings.apply(applied.preset);
        if (applied.preset.destinationPath) {
            settings.setDestinationPath(applied.preset.destinationPath);
            const std::optional<FavoriteDestination> favorite =
                destinations.favoriteForPath(applied.preset.destinationPath);
            // A path without a favorite is reported as an empty id.
            destinations.markUsed(favorite ? std::optional<QUuid>(favorite->id) : std::nullopt);
        }
        presets.markActive(applied.preset.id);
    }
    // The handlers refer to local variables of this call, so they must be gone before it returns;
    // a later store error would otherwise reach dead objects.
    QObject::disconnect(destinationErrors);
    QObject::disconnect(presetErrors);
    return applied;
}

} // namespace OnboardingApplier
