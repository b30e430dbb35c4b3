/*
 * Holds the user's settings in memory, backed by a Defaults store. Construction loads each setting
 * and repairs outdated text in the store; afterwards the setters go through assign, which hands
 * the value to the StoredSetting and emits the matching signal when that reports true. The
 * higher-level methods, such as apply, rememberProject and ignoreImports, work out new values and
 * pass them to these setters, so signals follow the same path. effectiveNaming derives the
 * templates in force without altering the stored ones.
 */
#include "stores/AppSettings.h"

#include "engine/QuickDump.h"
#include "engine/TemplateMigration.h"
#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

AppSettings::AppSettings(Defaults *defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    // Without a store nothing is loaded or repaired, and the settings keep the values they were
    // constructed with.
    if (m_defaults)
        read();
}

// Works on the settings directly and not through the assign helper, so loading and repairing emit
// no change signals.
void AppSettings::read()
{
    Defaults &d = *m_defaults;
    const auto loadAll = [&d](auto &...setting) { (setting.load(d), ...); };
    // A new setting has to be added to this list, or its stored value is not picked up at start.
    loadAll(m_destinationPath, m_destinationBookmark, m_ejectAfterOffload, m_folderTemplate, m_fileTemplate, m_lastProject, m_recentProjects,
            m_includedCategories, m_playSuccessSound, m_skipShortClips, m_shortClipSeconds, m_quickDump, m_dateFilter,
            m_fileRules, m_themeID, m_appearance, m_mediaLayout, m_showListThumbnails, m_keepRunningInMenuBar,
            m_askToImport, m_importPromptStyle, m_showMenuBarIcon, m_ignoredImportCards);

    // The repairs written back at creation: templates in an older syntax, and a theme text that names no theme.
    const auto migrate = [&d](StoredSetting<SettingCodecs::Text> &setting, NamingTemplate::Kind kind) {
        const QString migrated = TemplateMigration::migrate(setting.get(), kind);
        // Only a template that is really in the store is rewritten. When the key is absent, the
        // value in memory is left alone, and so is the store.
        if (d.contains(setting.key()) && migrated != setting.get())
            (void)setting.assign(&d, migrated);
    };
    migrate(m_folderTemplate, NamingTemplate::Kind::folder);
    migrate(m_fileTemplate, NamingTemplate::Kind::file);
    const auto storedTheme = d.string(m_themeID.key());
    // The comparison is with the theme actually loaded: stored text that differs from that theme's
    // raw value is overwritten with it, and an absent key stays absent.
    if (storedTheme && *storedTheme != SettingsValues::rawValue(m_themeID.get()))
        d.setString(m_themeID.key(), SettingsValues::rawValue(m_themeID.get()));
}

// The single route from a setter to its signal. `changed` points to the signal's member function,
// so each setter must name the signal that belongs to its setting.
template <typename Codec, typename Value>
void AppSettings::assign(StoredSetting<Codec> &setting, Value &&value, void (AppSettings::*changed)())
{
    if (setting.assign(m_defaults, std::forward<Value>(value)))
        Q_EMIT(this->*changed)();
}

void AppSettings::setDestinationPath(const std::optional<QString> &path)
{
    // When the path is not taken as a change, the bookmark is kept, since it still belongs to this
    // folder.
    if (!m_destinationPath.assign(m_defaults, path))
        return;
    // The bookmark belongs to the previous folder, so it is cleared before destinationPathChanged
    // goes out; a listener to that signal then cannot pair the new path with the old bookmark.
    // During destinationBookmarkChanged the path is already the new one.
    assign(m_destinationBookmark, std::optional<QString>(), &AppSettings::destinationBookmarkChanged);
    Q_EMIT destinationPathChanged();
}

std::optional<QByteArray> AppSettings::destinationBookmark() const
{
    // The bookmark is held as text and converted back here, so its bytes must be valid UTF-8 to
    // survive the round trip; arbitrary binary data would need encoding first.
    const std::optional<QString> text = m_destinationBookmark.get();
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

void AppSettings::setDestinationBookmark(const QString &path, const QByteArray &bookmark)
{
    // Accepts a bookmark only for the folder that is still chosen. One that arrives after the user
    // has moved on to another folder is dropped.
    if (m_destinationPath.get() == path)
        assign(m_destinationBookmark, std::optional(QString::fromUtf8(bookmark)), &AppSettings::destinationBookmarkChanged);
}

void AppSettings::setEjectAfterOffload(bool on)
{
    assign(m_ejectAfterOffload, on, &AppSettings::ejectAfterOffloadChanged);
}

void AppSettings::setFolderTemplate(const QString &text)
{
    assign(m_folderTemplate, text, &AppSettings::folderTemplateChanged);
}

void AppSettings::setFileTemplate(const QString &text)
{
    assign(m_fileTemplate, text, &AppSettings::fileTemplateChanged);
}

void AppSettings::setLastProject(const QString &name)
{
    assign(m_lastProject, name, &AppSettings::lastProjectChanged);
}

void AppSettings::setRecentProjects(const QStringList &names)
{
    assign(m_recentProjects, names, &AppSettings::recentProjectsChanged);
}

void AppSettings::setIncludedCategories(const QSet<MediaCategory> &categories)
{
    assign(m_includedCategories, categories, &AppSettings::includedCategoriesChanged);
}

void AppSettings::setPlaySuccessSound(bool on)
{
    assign(m_playSuccessSound, on, &AppSettings::playSuccessSoundChanged);
}

void AppSettings::setSkipShortClips(bool on)
{
    assign(m_skipShortClips, on, &AppSettings::skipShortClipsChanged);
}

void AppSettings::setShortClipSeconds(qint64 seconds)
{
    // Bounded before it is assigned, so values from a preset, which also come through here, obey
    // the same limits.
    assign(m_shortClipSeconds, Seconds::bound(seconds), &AppSettings::shortClipSecondsChanged);
}

void AppSettings::setQuickDump(bool on)
{
    assign(m_quickDump, on, &AppSettings::quickDumpChanged);
}

void AppSettings::setDateFilter(const DateFilter &filter)
{
    assign(m_dateFilter, filter, &AppSettings::dateFilterChanged);
}

void AppSettings::setFileRules(const FileRules &rules)
{
    assign(m_fileRules, rules, &AppSettings::fileRulesChanged);
}

void AppSettings::setThemeID(ThemeID id)
{
    assign(m_themeID, id, &AppSettings::themeIDChanged);
}

void AppSettings::setAppearance(AppAppearance appearance)
{
    assign(m_appearance, appearance, &AppSettings::appearanceChanged);
}

void AppSettings::setMediaLayout(MediaLayout layout)
{
    assign(m_mediaLayout, layout, &AppSettings::mediaLayoutChanged);
}

void AppSettings::setShowListThumbnails(bool on)
{
    assign(m_showListThumbnails, on, &AppSettings::showListThumbnailsChanged);
}

void AppSettings::setKeepRunningInMenuBar(bool on)
{
    assign(m_keepRunningInMenuBar, on, &AppSettings::keepRunningInMenuBarChanged);
}

void AppSettings::setAskToImport(bool on)
{
    assign(m_askToImport, on, &AppSettings::askToImportChanged);
}

void AppSettings::setImportPromptStyle(ImportPromptStyle style)
{
    assign(m_importPromptStyle, style, &AppSettings::importPromptStyleChanged);
}

void AppSettings::setShowMenuBarIcon(bool on)
{
    assign(m_showMenuBarIcon, on, &AppSettings::showMenuBarIconChanged);
}

void AppSettings::setIgnoredImportCards(const QList<IgnoredImportCard> &cards)
{
    assign(m_ignoredImportCards, cards, &AppSettings::ignoredImportCardsChanged);
}

std::optional<QList<IgnoredImportCard>> SettingCodecs::IgnoredImportCards::read(const Defaults &d, const QString &key)
{
    // Gives nothing both when the key is absent and when its data cannot be decoded; the caller
    // cannot tell the two apart.
    const auto data = d.data(key);
    return data ? AppSettings::decodeIgnoredCards(*data) : std::nullopt;
}

void SettingCodecs::IgnoredImportCards::write(Defaults &d, const QString &key, const QList<IgnoredImportCard> &cards)
{
    d.setData(key, AppSettings::encodeIgnoredCards(cards));
}

// Writes an array of objects with the keys decodeIgnoredCards looks for; the names must change in
// both places together. An empty list becomes "[]", which decodes to an empty list and not to
// nothing.
QByteArray AppSettings::encodeIgnoredCards(const QList<IgnoredImportCard> &cards)
{
    QJsonArray list;
    for (const IgnoredImportCard &card : cards)
        list.append(QJsonObject{{QStringLiteral("identity"), card.identity}, {QStringLiteral("name"), card.name}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

std::optional<QList<IgnoredImportCard>> AppSettings::decodeIgnoredCards(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Malformed JSON yields a null document, which is not an array either, so this one test covers
    // both cases.
    if (!document.isArray())
        return std::nullopt;
    QList<IgnoredImportCard> cards;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue identity = object.value(QStringLiteral("identity"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        // One bad entry rejects the whole list instead of yielding a partial one. For an entry
        // that is no object, toObject gives an empty object, so the lookups above do no harm
        // before this test.
        if (!value.isObject() || !identity.isString() || !name.isString())
            return std::nullopt;
        cards.append({identity.toString(), name.toString()});
    }
    return cards;
}

// Gives the stored templates as they are, or reduced ones while quick dump is on. The result is
// whatever NamingTemplates::make returns, so callers must be ready for nothing.
std::optional<NamingTemplates> AppSettings::effectiveNaming() const
{
    if (!m_quickDump.get())
        return NamingTemplates::make(m_folderTemplate.get(), m_fileTemplate.get());
    QString file = QuickDump::strip(m_fileTemplate.get());
    // If stripping leaves no "{", the rest is fixed text that cannot tell files apart, so a date
    // and sequence name replaces it: "clip" becomes "{date}_{seq}".
    if (!file.contains(u'{'))
        file = QStringLiteral("{date}_{seq}");
    return NamingTemplates::make(QuickDump::folderTemplate(m_folderTemplate.get()), file);
}

// Moves a project to the front of the recent list and makes it the last one used. Blank names
// change nothing.
void AppSettings::rememberProject(const QString &name)
{
    const QString trimmed = Text::trimSpacesAndTabs(name);
    if (trimmed.isEmpty())
        return;
    // Set before the recent list is, so a listener to lastProjectChanged still sees the old list.
    setLastProject(trimmed);
    QStringList recents{trimmed};
    for (const QString &recent : std::as_const(m_recentProjects.get())) {
        // Drops the earlier entry whatever its case, so the newest spelling wins: with "wedding"
        // in the list, remembering "Wedding" leaves only "Wedding", at the front.
        if (QString::compare(recent, trimmed, Qt::CaseInsensitive) != 0)
            recents.append(recent);
    }
    // Keeps at most six names. Six stored names plus a new one make seven, and the cut removes the
    // last, which is the least recently used.
    if (recents.size() >= 7)
        recents = recents.mid(0, 6);
    setRecentProjects(recents);
}

void AppSettings::chooseDestination(const FolderChooser &chooser)
{
    const auto chosen = chooser(m_destinationPath.get(), QStringLiteral("Choose the folder Orvel should copy your media into."));
    // No choice, as when the user cancels, leaves the destination and its bookmark as they were.
    if (chosen)
        setDestinationPath(*chosen);
}

// Goes through the ordinary setters one by one, so a listener can run while only part of the
// preset is in place. Settings the preset does not carry, such as destination, categories and
// dates, keep their values.
void AppSettings::apply(const OffloadPreset &preset)
{
    setFolderTemplate(preset.folderTemplate);
    setFileTemplate(preset.fileTemplate);
    setShortClipSeconds(preset.shortClipSeconds);
    setSkipShortClips(preset.skipShortClips);
    setQuickDump(preset.quickDump);
    setFileRules(preset.fileRules);
}

QSet<QString> AppSettings::ignoredImportIdentities() const
{
    QSet<QString> identities;
    for (const IgnoredImportCard &card : m_ignoredImportCards.get())
        identities.insert(card.identity);
    return identities;
}

void AppSettings::ignoreImports(const CardVolume &card)
{
    const QString identity = card.volumeIdentity();
    // A card already on the list keeps its entry, including the name it was first ignored under,
    // so an identity is not added twice.
    if (ignoredImportIdentities().contains(identity))
        return;
    QList<IgnoredImportCard> cards = m_ignoredImportCards.get();
    cards.append({identity, card.name});
    setIgnoredImportCards(cards);
}

void AppSettings::stopIgnoringImports(const QString &identity)
{
    QList<IgnoredImportCard> cards = m_ignoredImportCards.get();
    // Removes all entries with this identity, so duplicates in stored data go together; an unknown
    // identity leaves the list as it was.
    cards.removeIf([&](const IgnoredImportCard &card) { return card.identity == identity; });
    setIgnoredImportCards(cards);
}

void AppSettings::setCategory(MediaCategory category, bool included)
{
    // Edits a copy and hands it to the setter, so the change is stored and signalled. The last
    // category can be removed too, and OffloadSelection::make given an empty set copies nothing.
    QSet<MediaCategory> categories = m_includedCategories.get();
    if (included)
        categories.insert(category);
    else
        categories.remove(category);
    setIncludedCategories(categories);
}
