#pragma once

#include "stores/OffloadPreset.h"

#include <QObject>
#include <QString>

#include <optional>

class AppModel;
class AppSettings;

// The presets as the user works with them: the one in use, applying one, saving the current setup as one or into the
// one in use, and whether the setup has moved away from it. A main-thread part of the application model.
class PresetController : public QObject
{
    Q_OBJECT

public:
    explicit PresetController(AppModel &model);

    void applyPreset(const OffloadPreset &preset);
    OffloadPreset currentSetupAsPreset(const QString &name) const;
    OffloadPreset saveCurrentSetupAsPreset(const QString &name);
    void updateActivePresetFromCurrentSetup();
    bool activePresetIsEdited() const;
    static bool presetDiffersFrom(const OffloadPreset &preset, const AppSettings &settings,
                                  const std::optional<QString> &destinationPath);

Q_SIGNALS:
    // The stored presets, the one in use or the store's last error changed.
    void presetsChanged();
    // Something a preset holds changed in the current setup: whether the active preset is edited may have changed.
    void currentSetupChanged();

private:
    AppModel &m_model;
};
