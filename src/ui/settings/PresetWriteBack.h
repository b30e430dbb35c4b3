#pragma once

#include "scanning/FileRules.h"
#include "stores/OffloadPreset.h"

#include <QString>
#include <QUuid>

#include <functional>

class PresetController;
class PresetStore;

// What a preset edit needs to know of the current setup, and how it carries an edit over. The preset controller's is
// the one in use; tests give a setup whose offload runs when they say so.
class PresetSetup
{
public:
    virtual ~PresetSetup() = default;
    virtual bool isBusy() const = 0;
    virtual bool activePresetIsEdited() const = 0;
    virtual void applyPreset(const OffloadPreset &preset) = 0;
};

class ControllerPresetSetup : public PresetSetup
{
public:
    explicit ControllerPresetSetup(PresetController &controller) : m_controller(controller) {}
    bool isBusy() const override;
    bool activePresetIsEdited() const override;
    void applyPreset(const OffloadPreset &preset) override;

private:
    PresetController &m_controller;
};

namespace PresetWriteBack {

// Writes one change into the stored preset `id`: nothing when the store no longer holds it; otherwise the store is
// updated (and saves when the preset changed), and for the preset in use the change is carried over to the current
// setup only while the setup still equals the preset and no offload runs, both read before the store changes.
void write(PresetStore &presets, PresetSetup &setup, const QUuid &id, const std::function<void(OffloadPreset &)> &change);

// "Proxies .lrv .lrf\nSidecars .thm .xml .srt\n7 ignore rules"
QString rulesSummary(const FileRules &rules);

// The short-clip rule as one number: the seconds while skipping, else 0.
qint64 shortClipValue(const OffloadPreset &preset);
// A value above 0 turns skipping on with that threshold; 0 or less turns it off and keeps the threshold.
void setShortClipValue(OffloadPreset &preset, qint64 seconds);

// The preset an editor shows when its preset is gone.
OffloadPreset fallback(const QUuid &id);

// The name a preset goes by: trimmed of spaces and tabs, "Untitled Preset" when nothing is left.
QString shownName(const OffloadPreset &preset);

} // namespace PresetWriteBack
