/*
 * Holds the rules shared by the preset views: how an edit reaches the store and perhaps the
 * current setup, and how a preset's name, short-clip setting and file rules are put into words or
 * numbers. The ControllerPresetSetup methods just pass on to the preset controller, so write()
 * depends on the PresetSetup interface alone.
 */
#include "ui/settings/PresetWriteBack.h"

#include "app/presets/PresetController.h"
#include "stores/PresetStore.h"

bool ControllerPresetSetup::isBusy() const
{
    return m_controller.isBusy();
}

bool ControllerPresetSetup::activePresetIsEdited() const
{
    return m_controller.activePresetIsEdited();
}

void ControllerPresetSetup::applyPreset(const OffloadPreset &preset)
{
    m_controller.applyPreset(preset);
}

namespace PresetWriteBack {

void write(PresetStore &presets, PresetSetup &setup, const QUuid &id, const std::function<void(OffloadPreset &)> &change)
{
    std::optional<OffloadPreset> preset = presets.preset(id);
    if (!preset)
        return;
    // Decided before the store changes: "edited" compares the setup with the preset as it is stored now.
    const bool isActive = presets.activeID() == id;
    // Say setup and preset both hold 5 seconds and the edit makes it 10. Asked after the update,
    // the setup's 5 would differ from the stored 10 and the edit would not be carried over.
    const bool carryOver = isActive && !setup.activePresetIsEdited() && !setup.isBusy();
    change(*preset);
    presets.update(*preset);
    // Applying after the update leaves setup and store equal again, so the next keystroke is
    // carried over too.
    if (carryOver)
        setup.applyPreset(*preset);
}

namespace {

// Adds the dot itself, so the extensions are expected without one.
QString extensionLine(const QString &title, const QStringList &extensions)
{
    if (extensions.isEmpty())
        return title + QStringLiteral(" none");
    QStringList dotted;
    for (const QString &extension : extensions)
        dotted.append(u'.' + extension);
    return title + u' ' + dotted.join(u' ');
}

// Strips only spaces and tabs, where QString::trimmed() would take line breaks too. For two
// spaces, "A" and a tab, start is 2 and end 3, which leaves "A"; an all-blank text ends with both
// equal and gives an empty string.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString rulesSummary(const FileRules &rules)
{
    const qsizetype count = rules.ignorePatterns.size();
    return extensionLine(QStringLiteral("Proxies"), rules.proxyExtensions) + u'\n'
           + extensionLine(QStringLiteral("Sidecars"), rules.sidecarExtensions) + u'\n' + QString::number(count)
           + QStringLiteral(" ignore ") + (count == 1 ? QStringLiteral("rule") : QStringLiteral("rules"));
}

// While skipping is off the stored threshold is hidden behind 0, not lost.
qint64 shortClipValue(const OffloadPreset &preset)
{
    return preset.skipShortClips ? preset.shortClipSeconds : 0;
}

void setShortClipValue(OffloadPreset &preset, qint64 seconds)
{
    if (seconds > 0) {
        preset.skipShortClips = true;
        preset.shortClipSeconds = seconds;
    } else {
        preset.skipShortClips = false;
    }
}

OffloadPreset fallback(const QUuid &id)
{
    OffloadPreset preset;
    preset.id = id;
    preset.folderTemplate = QStringLiteral("{date}/{project}");
    preset.fileTemplate = QStringLiteral("{date}_{project}_{seq}");
    preset.skipShortClips = true;
    preset.shortClipSeconds = 5;
    preset.quickDump = false;
    preset.fileRules = FileRules::standard();
    return preset;
}

QString shownName(const OffloadPreset &preset)
{
    const QString trimmed = trimBlanks(preset.name);
    return trimmed.isEmpty() ? QStringLiteral("Untitled Preset") : trimmed;
}

} // namespace PresetWriteBack
