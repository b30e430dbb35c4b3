#include "stores/AppSettings.h"

#include "engine/QuickDump.h"
#include "engine/TemplateMigration.h"
#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

namespace Key {
const QString destinationPath = QStringLiteral("destinationPath");
const QString ejectAfterOffload = QStringLiteral("ejectAfterOffload");
const QString folderTemplate = QStringLiteral("folderTemplate");
const QString fileTemplate = QStringLiteral("fileTemplate");
const QString lastProject = QStringLiteral("lastProject");
const QString recentProjects = QStringLiteral("recentProjects");
const QString excludedCategories = QStringLiteral("excludedCategories");
const QString playSuccessSound = QStringLiteral("playSuccessSound");
const QString skipShortClips = QStringLiteral("skipShortClips");
const QString shortClipSeconds = QStringLiteral("shortClipSeconds");
const QString theme = QStringLiteral("theme");
const QString appearance = QStringLiteral("appearance");
const QString mediaLayout = QStringLiteral("mediaLayout");
const QString listThumbnails = QStringLiteral("listThumbnails");
const QString quickDump = QStringLiteral("quickDump");
const QString dateFilter = QStringLiteral("dateFilter");
const QString keepRunningInMenuBar = QStringLiteral("keepRunningInMenuBar");
const QString askToImport = QStringLiteral("askToImportOnMount");
const QString showMenuBarIcon = QStringLiteral("showMenuBarIcon");
const QString importPromptStyle = QStringLiteral("importPromptStyle");
const QString ignoredImportCards = QStringLiteral("ignoredImportCards");
const QString fileRules = QStringLiteral("fileRules");
} // namespace Key

const QStringList themeRawValues{QStringLiteral("default"), QStringLiteral("aurora"), QStringLiteral("ocean"),
                                 QStringLiteral("twilight"), QStringLiteral("ember"), QStringLiteral("forest")};
const QStringList appearanceRawValues{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};

QSet<MediaCategory> allCategories()
{
    const auto &all = MediaCategory::allCases();
    return QSet<MediaCategory>(all.begin(), all.end());
}

} // namespace

namespace SettingsValues {

QString rawValue(ThemeID id)
{
    return themeRawValues.at(int(id));
}

std::optional<ThemeID> themeFromRawValue(const QString &raw)
{
    const qsizetype index = themeRawValues.indexOf(raw);
    return index < 0 ? std::nullopt : std::optional<ThemeID>(ThemeID(index));
}

QString rawValue(AppAppearance appearance)
{
    return appearanceRawValues.at(int(appearance));
}

std::optional<AppAppearance> appearanceFromRawValue(const QString &raw)
{
    const qsizetype index = appearanceRawValues.indexOf(raw);
    return index < 0 ? std::nullopt : std::optional<AppAppearance>(AppAppearance(index));
}

QString rawValue(MediaLayout layout)
{
    return layout == MediaLayout::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

QString rawValue(ImportPromptStyle style)
{
    return style == ImportPromptStyle::panel ? QStringLiteral("panel") : QStringLiteral("notification");
}

std::optional<ImportPromptStyle> promptStyleFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("notification"))
        return ImportPromptStyle::notification;
    if (raw == QLatin1String("panel"))
        return ImportPromptStyle::panel;
    return std::nullopt;
}

} // namespace SettingsValues

AppSettings::AppSettings(Defaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_includedCategories(allCategories())
    , m_dateFilter(DateFilter::anyDate())
    , m_fileRules(FileRules::standard())
{
    if (m_defaults)
        read();
}

void AppSettings::read()
{
    Defaults &d = *m_defaults;
    m_destinationPath = d.string(Key::destinationPath);
    m_ejectAfterOffload = d.boolValue(Key::ejectAfterOffload);
    const auto storedFolder = d.string(Key::folderTemplate);
    if (storedFolder)
        m_folderTemplate = TemplateMigration::migrate(*storedFolder, NamingTemplate::Kind::folder);
    const auto storedFile = d.string(Key::fileTemplate);
    if (storedFile)
        m_fileTemplate = TemplateMigration::migrate(*storedFile, NamingTemplate::Kind::file);
    m_lastProject = d.string(Key::lastProject).value_or(QString());
    m_recentProjects = d.stringList(Key::recentProjects).value_or(QStringList());
    const QStringList excluded = d.stringList(Key::excludedCategories).value_or(QStringList());
    m_includedCategories.clear();
    for (MediaCategory category : MediaCategory::allCases()) {
        if (!excluded.contains(category.rawValue()))
            m_includedCategories.insert(category);
    }
    m_playSuccessSound = d.storedBool(Key::playSuccessSound).value_or(true);
    m_skipShortClips = d.storedBool(Key::skipShortClips).value_or(true);
    m_shortClipSeconds = std::clamp<qint64>(d.storedInteger(Key::shortClipSeconds).value_or(5), 1, 60);
    m_themeID = SettingsValues::themeFromRawValue(d.string(Key::theme).value_or(QString())).value_or(ThemeID::standard);
    m_appearance = SettingsValues::appearanceFromRawValue(d.string(Key::appearance).value_or(QString()))
                       .value_or(AppAppearance::dark);
    m_mediaLayout = d.string(Key::mediaLayout) == QStringLiteral("grid") ? MediaLayout::grid : MediaLayout::list;
    m_showListThumbnails = d.boolValue(Key::listThumbnails);
    m_quickDump = d.boolValue(Key::quickDump);
    const auto filter = d.data(Key::dateFilter);
    m_dateFilter = (filter ? DateFilter::fromJson(*filter) : std::nullopt).value_or(DateFilter::anyDate());
    m_keepRunningInMenuBar = d.boolValue(Key::keepRunningInMenuBar);
    m_askToImport = d.storedBool(Key::askToImport).value_or(true);
    m_showMenuBarIcon = d.storedBool(Key::showMenuBarIcon).value_or(true);
    m_importPromptStyle = d.string(Key::importPromptStyle) == QStringLiteral("panel") ? ImportPromptStyle::panel
                                                                                     : ImportPromptStyle::notification;
    const auto cards = d.data(Key::ignoredImportCards);
    m_ignoredImportCards = (cards ? decodeIgnoredCards(*cards) : std::nullopt).value_or(QList<IgnoredImportCard>());
    const auto rules = d.data(Key::fileRules);
    m_fileRules = (rules ? FileRules::fromJson(*rules) : std::nullopt).value_or(FileRules::standard());

    // The repairs written back at creation: migrated templates, and a theme text that names no theme.
    if (storedFolder && m_folderTemplate != *storedFolder)
        d.setString(Key::folderTemplate, m_folderTemplate);
    if (storedFile && m_fileTemplate != *storedFile)
        d.setString(Key::fileTemplate, m_fileTemplate);
    const auto storedTheme = d.string(Key::theme);
    if (storedTheme && *storedTheme != SettingsValues::rawValue(m_themeID))
        d.setString(Key::theme, SettingsValues::rawValue(m_themeID));
}

void AppSettings::writeBool(const QString &key, bool value)
{
    if (m_defaults)
        m_defaults->setBool(key, value);
}

void AppSettings::writeString(const QString &key, const QString &value)
{
    if (m_defaults)
        m_defaults->setString(key, value);
}

void AppSettings::setDestinationPath(const std::optional<QString> &path)
{
    m_destinationPath = path;
    Q_EMIT destinationPathChanged();
    if (!m_defaults)
        return;
    if (path)
        m_defaults->setString(Key::destinationPath, *path);
    else
        m_defaults->remove(Key::destinationPath);
}

void AppSettings::setEjectAfterOffload(bool on)
{
    m_ejectAfterOffload = on;
    Q_EMIT ejectAfterOffloadChanged();
    writeBool(Key::ejectAfterOffload, on);
}

void AppSettings::setFolderTemplate(const QString &text)
{
    m_folderTemplate = text;
    Q_EMIT folderTemplateChanged();
    writeString(Key::folderTemplate, text);
}

void AppSettings::setFileTemplate(const QString &text)
{
    m_fileTemplate = text;
    Q_EMIT fileTemplateChanged();
    writeString(Key::fileTemplate, text);
}

void AppSettings::setLastProject(const QString &name)
{
    m_lastProject = name;
    Q_EMIT lastProjectChanged();
    writeString(Key::lastProject, name);
}

void AppSettings::setRecentProjects(const QStringList &names)
{
    m_recentProjects = names;
    Q_EMIT recentProjectsChanged();
    if (m_defaults)
        m_defaults->setStringList(Key::recentProjects, names);
}

void AppSettings::setIncludedCategories(const QSet<MediaCategory> &categories)
{
    m_includedCategories = categories;
    Q_EMIT includedCategoriesChanged();
    if (!m_defaults)
        return;
    QStringList excluded;
    for (MediaCategory category : MediaCategory::allCases()) {
        if (!categories.contains(category))
            excluded.append(category.rawValue());
    }
    m_defaults->setStringList(Key::excludedCategories, excluded);
}

void AppSettings::setPlaySuccessSound(bool on)
{
    m_playSuccessSound = on;
    Q_EMIT playSuccessSoundChanged();
    writeBool(Key::playSuccessSound, on);
}

void AppSettings::setSkipShortClips(bool on)
{
    m_skipShortClips = on;
    Q_EMIT skipShortClipsChanged();
    writeBool(Key::skipShortClips, on);
}

void AppSettings::setShortClipSeconds(qint64 seconds)
{
    m_shortClipSeconds = seconds;
    Q_EMIT shortClipSecondsChanged();
    const qint64 clamped = std::clamp<qint64>(seconds, 1, 60);
    if (clamped != seconds) {
        setShortClipSeconds(clamped); // published as assigned, but only the clamped value is stored
        return;
    }
    if (m_defaults)
        m_defaults->setInteger(Key::shortClipSeconds, seconds);
}

void AppSettings::setQuickDump(bool on)
{
    m_quickDump = on;
    Q_EMIT quickDumpChanged();
    writeBool(Key::quickDump, on);
}

void AppSettings::setDateFilter(const DateFilter &filter)
{
    const bool differs = !(filter == m_dateFilter);
    m_dateFilter = filter;
    Q_EMIT dateFilterChanged();
    if (differs && m_defaults)
        m_defaults->setData(Key::dateFilter, filter.toJson());
}

void AppSettings::setFileRules(const FileRules &rules)
{
    const bool differs = !(rules == m_fileRules);
    m_fileRules = rules;
    Q_EMIT fileRulesChanged();
    if (differs && m_defaults)
        m_defaults->setData(Key::fileRules, rules.toJson());
}

void AppSettings::setThemeID(ThemeID id)
{
    m_themeID = id;
    Q_EMIT themeIDChanged();
    writeString(Key::theme, SettingsValues::rawValue(id));
}

void AppSettings::setAppearance(AppAppearance appearance)
{
    m_appearance = appearance;
    Q_EMIT appearanceChanged();
    writeString(Key::appearance, SettingsValues::rawValue(appearance));
}

void AppSettings::setMediaLayout(MediaLayout layout)
{
    m_mediaLayout = layout;
    Q_EMIT mediaLayoutChanged();
    writeString(Key::mediaLayout, SettingsValues::rawValue(layout));
}

void AppSettings::setShowListThumbnails(bool on)
{
    m_showListThumbnails = on;
    Q_EMIT showListThumbnailsChanged();
    writeBool(Key::listThumbnails, on);
}

void AppSettings::setKeepRunningInMenuBar(bool on)
{
    m_keepRunningInMenuBar = on;
    Q_EMIT keepRunningInMenuBarChanged();
    writeBool(Key::keepRunningInMenuBar, on);
}

void AppSettings::setAskToImport(bool on)
{
    m_askToImport = on;
    Q_EMIT askToImportChanged();
    writeBool(Key::askToImport, on);
}

void AppSettings::setImportPromptStyle(ImportPromptStyle style)
{
    m_importPromptStyle = style;
    Q_EMIT importPromptStyleChanged();
    writeString(Key::importPromptStyle, SettingsValues::rawValue(style));
}

void AppSettings::setShowMenuBarIcon(bool on)
{
    m_showMenuBarIcon = on;
    Q_EMIT showMenuBarIconChanged();
    writeBool(Key::showMenuBarIcon, on);
}

void AppSettings::setIgnoredImportCards(const QList<IgnoredImportCard> &cards)
{
    m_ignoredImportCards = cards;
    Q_EMIT ignoredImportCardsChanged();
    if (m_defaults)
        m_defaults->setData(Key::ignoredImportCards, encodeIgnoredCards(cards));
}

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
    if (!document.isArray())
        return std::nullopt;
    QList<IgnoredImportCard> cards;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue identity = object.value(QStringLiteral("identity"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        if (!value.isObject() || !identity.isString() || !name.isString())
            return std::nullopt;
        cards.append({identity.toString(), name.toString()});
    }
    return cards;
}

std::optional<NamingTemplates> AppSettings::effectiveNaming() const
{
    if (!m_quickDump)
        return NamingTemplates::make(m_folderTemplate, m_fileTemplate);
    QString file = QuickDump::strip(m_fileTemplate);
    if (!file.contains(u'{'))
        file = QStringLiteral("{date}_{seq}");
    return NamingTemplates::make(QuickDump::folderTemplate(m_folderTemplate), file);
}

void AppSettings::rememberProject(const QString &name)
{
    const QString trimmed = Text::trimSpacesAndTabs(name);
    if (trimmed.isEmpty())
        return;
    setLastProject(trimmed);
    QStringList recents{trimmed};
    for (const QString &recent : std::as_const(m_recentProjects)) {
        if (QString::compare(recent, trimmed, Qt::CaseInsensitive) != 0)
            recents.append(recent);
    }
    if (recents.size() >= 7)
        recents = recents.mid(0, 6);
    setRecentProjects(recents);
}

void AppSettings::chooseDestination(const FolderChooser &chooser)
{
    const auto chosen = chooser(m_destinationPath, QStringLiteral("Choose the folder Orvel should copy your media into."));
    if (chosen)
        setDestinationPath(*chosen);
}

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
    for (const IgnoredImportCard &card : m_ignoredImportCards)
        identities.insert(card.identity);
    return identities;
}

void AppSettings::ignoreImports(const CardVolume &card)
{
    const QString identity = card.volumeIdentity();
    if (ignoredImportIdentities().contains(identity))
        return;
    QList<IgnoredImportCard> cards = m_ignoredImportCards;
    cards.append({identity, card.name});
    setIgnoredImportCards(cards);
}

void AppSettings::stopIgnoringImports(const QString &identity)
{
    QList<IgnoredImportCard> cards = m_ignoredImportCards;
    cards.removeIf([&](const IgnoredImportCard &card) { return card.identity == identity; });
    setIgnoredImportCards(cards);
}

void AppSettings::setCategory(MediaCategory category, bool included)
{
    QSet<MediaCategory> categories = m_includedCategories;
    if (included)
        categories.insert(category);
    else
        categories.remove(category);
    setIncludedCategories(categories);
}
