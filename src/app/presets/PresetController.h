#pragma once

#include "stores/OffloadPreset.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppSettings;
class CameraStore;
class CardController;
class DestinationController;
class DestinationStore;
class PresetStore;

// The presets as the user works with them: the one in use, applying one, saving the current setup as one or into the
// one in use, and whether the setup has moved away from it. A main-thread part of the application model.
class PresetController : public QObject
{
    Q_OBJECT

public:
    // What the controller works with; all of it outlives the controller.
    struct Parts
    {
        AppSettings &settings;
        PresetStore &presets;
        DestinationStore &destinations;
        CameraStore &cameras;
        DestinationController &destination; // a preset's folder is used as a favorite is
        const CardController &cards;        // the session a preset's camera is chosen for
        std::function<void(const std::optional<QUuid> &)> selectCamera; // for the session on screen
        std::function<bool()> isBusy;       // an offload runs: no preset is applied
    };

    explicit PresetController(Parts parts, QObject *parent = nullptr);

    void applyPreset(const OffloadPreset &preset);
    OffloadPreset currentSetupAsPreset(const QString &name) const;
    OffloadPreset saveCurrentSetupAsPreset(const QString &name);
    void updateActivePresetFromCurrentSetup();
    bool activePresetIsEdited() const;
    // An offload runs: no preset is applied.
    bool isBusy() const { return m_isBusy && m_isBusy(); }
    static bool presetDiffersFrom(const OffloadPreset &preset, const AppSettings &settings,
                                  const std::optional<QString> &destinationPath);

Q_SIGNALS:
    // The stored presets, the one in use or the store's last error changed.
    void presetsChanged();
    // Something a preset holds changed in the current setup: whether the active preset is edited may have changed.
    void currentSetupChanged();

private:
    AppSettings &m_settings;
    PresetStore &m_presets;
    DestinationStore &m_destinations;
    CameraStore &m_cameras;
    DestinationController &m_destination;
    const CardController &m_cards;
    const std::function<void(const std::optional<QUuid> &)> m_selectCamera;
    const std::function<bool()> m_isBusy;
};
