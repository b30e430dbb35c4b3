/*
 * Moves values between a stored preset and the current setup, which lives in AppSettings, the
 * destination and the card session. Applying goes from preset to setup and marks the preset active
 * at the end. Saving and updating go the other way, both through currentSetupAsPreset(). Whether
 * the active preset is edited is not stored but compared afresh on each call, so the constructor
 * forwards the change signals of the stores and settings to tell listeners when to ask again.
 */
#include "app/presets/PresetController.h"

#include "app/cards/CardController.h"
#include "app/destination/DestinationController.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "stores/DestinationStore.h"
#include "stores/FolderBookmark.h"
#include "stores/PresetStore.h"

PresetController::PresetController(Parts parts, QObject *parent)
    : QObject(parent), m_settings(parts.settings), m_presets(parts.presets), m_destinations(parts.destinations),
      m_cameras(parts.cameras), m_destination(parts.destination), m_cards(parts.cards),
      m_selectCamera(std::move(parts.selectCamera)), m_isBusy(std::move(parts.isBusy))
{
    PresetStore &presets = m_presets;
    // The signals in one braced list must have the same type, or the loop does not compile; one
    // with other parameters needs its own connect().
    for (auto signal : {&PresetStore::presetsChanged, &PresetStore::activeIDChanged, &PresetStore::lastErrorChanged})
        connect(&presets, signal, this, &PresetController::presetsChanged);
    // Covers the settings that presetDiffersFrom() reads. A setting added to that comparison needs
    // its signal here too, or listeners would keep showing an outdated edited state.
    for (auto signal : {&AppSettings::destinationPathChanged, &AppSettings::destinationBookmarkChanged,
                        &AppSettings::folderTemplateChanged,
                        &AppSettings::fileTemplateChanged, &AppSettings::quickDumpChanged,
                        &AppSettings::skipShortClipsChanged, &AppSettings::shortClipSecondsChanged,
                        &AppSettings::fileRulesChanged})
        connect(&m_settings, signal, this, &PresetController::currentSetupChanged);
}

void PresetController::applyPreset(const OffloadPreset &preset)
{
    // Without a busy callback the controller counts as never busy.
    if (m_isBusy && m_isBusy())
        return;
    AppSettings &settings = m_settings;
    DestinationStore &destinations = m_destinations;
    settings.apply(preset);
    // When the folder does not exist, for instance because its drive is not connected, the
    // destination controller is not called; the rest of the preset still applies.
    if (preset.destinationPath && DestinationStore::directoryExists(*preset.destinationPath)) {
        // A folder that is already a favorite is used as that favorite; only other folders go in
        // by their path.
        if (const auto favorite = destinations.favoriteForPath(preset.destinationPath)) {
            m_destination.useFavorite(*favorite);
        } else {
            m_destination.useFolder(*preset.destinationPath);
        }
    }
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    // The camera is passed on only if it still exists in the store and a session is waiting in the
    // ready phase. The session pointer is tested before phase() is called, as there may be no
    // session.
    if (preset.cameraID && m_cameras.camera(preset.cameraID) && session
        && session->phase() == OffloadSession::Phase::ready && m_selectCamera)
        m_selectCamera(preset.cameraID);
    // Comes last, so that a listener comparing the active preset with the setup on this change
    // finds the new settings already in place.
    m_presets.markActive(preset.id);
}

OffloadPreset PresetController::currentSetupAsPreset(const QString &name) const
{
    const AppSettings &settings = m_settings;
    const PresetStore &presets = m_presets;
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    OffloadPreset preset;
    // Every call makes a new id. updateActivePresetFromCurrentSetup() has to put the old one back.
    preset.id = QUuid::createUuid();
    preset.name = name;
    preset.destinationPath = settings.destinationPath();
    preset.destinationBookmark = settings.destinationBookmark();
    preset.folderTemplate = settings.folderTemplate();
    preset.fileTemplate = settings.fileTemplate();
    preset.skipShortClips = settings.skipShortClips();
    preset.shortClipSeconds = settings.shortClipSeconds();
    preset.quickDump = settings.quickDump();
    preset.fileRules = settings.fileRules();
    // The session's camera comes first. Without one, the active preset's camera is carried over,
    // so updating a preset with no card inserted does not erase its camera. If neither has one,
    // the field stays unset.
    if (session && session->cameraID())
        preset.cameraID = session->cameraID();
    else if (const auto active = presets.preset(presets.activeID()))
        preset.cameraID = active->cameraID;
    return preset;
}

OffloadPreset PresetController::saveCurrentSetupAsPreset(const QString &name)
{
    // Spaces and tabs only: a line break typed into the name is the user's own.
    qsizetype begin = 0;
    // begin and end enclose the part to keep, end excluded. A tab, a space, "Day 1" and a space
    // make 8 characters: begin stops at 2, end at 7, and 5 characters remain. In a name of blanks
    // alone begin reaches end, and the default name is used.
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(name.at(begin)))
        ++begin;
    while (end > begin && blank(name.at(end - 1)))
        --end;
    QString trimmed = name.mid(begin, end - begin);
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("New Preset");
    PresetStore &presets = m_presets;
    // The id to mark and the preset to return are taken from what add() hands back, not from the
    // one passed in.
    const OffloadPreset stored = presets.add(currentSetupAsPreset(trimmed));
    presets.markActive(stored.id);
    return stored;
}

void PresetController::updateActivePresetFromCurrentSetup()
{
    PresetStore &presets = m_presets;
    const std::optional<OffloadPreset> active = presets.preset(presets.activeID());
    if (!active)
        return;
    // Name and id stay those of the active preset while all other fields are replaced by the
    // current setup. With the new id left in place, update() would be given an id that no stored
    // preset has.
    OffloadPreset updated = currentSetupAsPreset(active->name);
    updated.id = active->id;
    presets.update(updated);
}

bool PresetController::activePresetIsEdited() const
{
    const PresetStore &presets = m_presets;
    const std::optional<OffloadPreset> active = presets.preset(presets.activeID());
    // With no active preset there is nothing to differ from, and the answer is false.
    return active && presetDiffersFrom(*active, m_settings, m_settings.destinationPath());
}

bool PresetController::presetDiffersFrom(const OffloadPreset &preset, const AppSettings &settings,
                                         const std::optional<QString> &destinationPath)
{
    if (preset.folderTemplate != settings.folderTemplate() || preset.fileTemplate != settings.fileTemplate())
        return true;
    if (preset.skipShortClips != settings.skipShortClips() || preset.quickDump != settings.quickDump())
        return true;
    if (preset.fileRules != settings.fileRules())
        return true;
    // The two skip switches are known to be equal here, so testing the preset's is enough. While
    // skipping is off the seconds have no effect, and 3 against 5 is not an edit.
    if (preset.skipShortClips && preset.shortClipSeconds != settings.shortClipSeconds())
        return true;
    // A preset without a folder says nothing about the destination, so whichever one is in use
    // fits it.
    if (!preset.destinationPath)
        return false;
    // Where both drives are known by their file systems, the folder is compared by its drive and its path on it: a
    // drive that came back under another mount point still holds the preset's folder, and another drive mounted
    // where it was does not.
    const std::optional<QByteArray> bookmark = settings.destinationBookmark();
    // The settings' bookmark describes the settings' own path, so it counts only when the caller
    // asks about that path. If either bookmark is missing or names no file system, the paths are
    // compared instead.
    if (preset.destinationBookmark && bookmark && destinationPath == settings.destinationPath()
        && !FolderBookmark::fileSystemUuid(*preset.destinationBookmark).isEmpty()
        && !FolderBookmark::fileSystemUuid(*bookmark).isEmpty())
        return !FolderBookmark::sameFolder(*preset.destinationBookmark, *bookmark);
    // A preset with a folder differs from a setup with none. Otherwise both paths are normalized
    // first, so that two spellings of one folder are not taken for an edit.
    return !destinationPath
           || DestinationStore::normalized(*preset.destinationPath) != DestinationStore::normalized(*destinationPath);
}
