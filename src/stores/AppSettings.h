#pragma once

#include "engine/NamingTemplates.h"
#include "scanning/CardVolume.h"
#include "scanning/DateFilter.h"
#include "scanning/FileRules.h"
#include "scanning/MediaCategory.h"
#include "stores/Defaults.h"
#include "stores/OffloadPreset.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The colour themes; stored as "default", "aurora", "ocean", "twilight", "ember", "forest".
enum class ThemeID { standard, aurora, ocean, twilight, ember, forest };
// Stored as "system", "light", "dark".
enum class AppAppearance { system, light, dark };
// The presentation of the media stage; stored as "list" or "grid".
enum class MediaLayout { list, grid };
// How a newly mounted card is offered for import; stored as "notification" or "panel".
enum class ImportPromptStyle { notification, panel };

namespace SettingsValues {
QString rawValue(ThemeID id);
std::optional<ThemeID> themeFromRawValue(const QString &raw);
QString rawValue(AppAppearance appearance);
std::optional<AppAppearance> appearanceFromRawValue(const QString &raw);
QString rawValue(MediaLayout layout);
QString rawValue(ImportPromptStyle style);
std::optional<ImportPromptStyle> promptStyleFromRawValue(const QString &raw);
} // namespace SettingsValues

// A card the user asked never to be asked about again.
struct IgnoredImportCard
{
    QString identity; // the card's volume identity
    QString name;     // its name when it was ignored, for the settings window

    friend bool operator==(const IgnoredImportCard &, const IgnoredImportCard &) = default;
};

// Every user preference that does not live in a JSON store, each under its own key in the defaults database. Read
// once at creation with silent repairs; every assignment is published, then written at once (also when the value did
// not change, except the date filter and the file rules). Main thread only.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    // Without a database nothing is ever read or written.
    explicit AppSettings(Defaults *defaults, QObject *parent = nullptr);

    // A modal folder chooser: starting folder and message in, the chosen folder or nothing out.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start, const QString &message)>;

    std::optional<QString> destinationPath() const { return m_destinationPath; }
    bool ejectAfterOffload() const { return m_ejectAfterOffload; }
    QString folderTemplate() const { return m_folderTemplate; }
    QString fileTemplate() const { return m_fileTemplate; }
    QString lastProject() const { return m_lastProject; }
    QStringList recentProjects() const { return m_recentProjects; }
    QSet<MediaCategory> includedCategories() const { return m_includedCategories; }
    bool playSuccessSound() const { return m_playSuccessSound; }
    bool skipShortClips() const { return m_skipShortClips; }
    qint64 shortClipSeconds() const { return m_shortClipSeconds; }
    bool quickDump() const { return m_quickDump; }
    DateFilter dateFilter() const { return m_dateFilter; }
    FileRules fileRules() const { return m_fileRules; }
    bool migratedInMemory() const { return m_migratedInMemory; }
    void setMigratedInMemory(bool migrated) { m_migratedInMemory = migrated; }
    ThemeID themeID() const { return m_themeID; }
    AppAppearance appearance() const { return m_appearance; }
    MediaLayout mediaLayout() const { return m_mediaLayout; }
    bool showListThumbnails() const { return m_showListThumbnails; }
    bool keepRunningInMenuBar() const { return m_keepRunningInMenuBar; }
    bool askToImport() const { return m_askToImport; }
    ImportPromptStyle importPromptStyle() const { return m_importPromptStyle; }
    bool showMenuBarIcon() const { return m_showMenuBarIcon; }
    QList<IgnoredImportCard> ignoredImportCards() const { return m_ignoredImportCards; }

    void setDestinationPath(const std::optional<QString> &path);
    void setEjectAfterOffload(bool on);
    void setFolderTemplate(const QString &text);
    void setFileTemplate(const QString &text);
    void setLastProject(const QString &name);
    void setRecentProjects(const QStringList &names);
    void setIncludedCategories(const QSet<MediaCategory> &categories);
    void setPlaySuccessSound(bool on);
    void setSkipShortClips(bool on);
    void setShortClipSeconds(qint64 seconds);
    void setQuickDump(bool on);
    void setDateFilter(const DateFilter &filter);
    void setFileRules(const FileRules &rules);
    void setThemeID(ThemeID id);
    void setAppearance(AppAppearance appearance);
    void setMediaLayout(MediaLayout layout);
    void setShowListThumbnails(bool on);
    void setKeepRunningInMenuBar(bool on);
    void setAskToImport(bool on);
    void setImportPromptStyle(ImportPromptStyle style);
    void setShowMenuBarIcon(bool on);
    void setIgnoredImportCards(const QList<IgnoredImportCard> &cards);

    // Operations over several settings.
    std::optional<NamingTemplates> effectiveNaming() const;
    void rememberProject(const QString &name);
    void chooseDestination(const FolderChooser &chooser);
    void apply(const OffloadPreset &preset);
    QSet<QString> ignoredImportIdentities() const;
    void ignoreImports(const CardVolume &card);
    void stopIgnoringImports(const QString &identity);
    void setCategory(MediaCategory category, bool included);
    qint64 shortClipSliderSeconds() const { return m_skipShortClips ? m_shortClipSeconds : 0; }

    static QByteArray encodeIgnoredCards(const QList<IgnoredImportCard> &cards);
    static std::optional<QList<IgnoredImportCard>> decodeIgnoredCards(const QByteArray &data);

Q_SIGNALS:
    void destinationPathChanged();
    void ejectAfterOffloadChanged();
    void folderTemplateChanged();
    void fileTemplateChanged();
    void lastProjectChanged();
    void recentProjectsChanged();
    void includedCategoriesChanged();
    void playSuccessSoundChanged();
    void skipShortClipsChanged();
    void shortClipSecondsChanged();
    void quickDumpChanged();
    void dateFilterChanged();
    void fileRulesChanged();
    void themeIDChanged();
    void appearanceChanged();
    void mediaLayoutChanged();
    void showListThumbnailsChanged();
    void keepRunningInMenuBarChanged();
    void askToImportChanged();
    void importPromptStyleChanged();
    void showMenuBarIconChanged();
    void ignoredImportCardsChanged();

private:
    void read();
    void writeBool(const QString &key, bool value);
    void writeString(const QString &key, const QString &value);

    Defaults *m_defaults = nullptr;
    std::optional<QString> m_destinationPath;
    bool m_ejectAfterOffload = false;
    QString m_folderTemplate = QStringLiteral("{date}/{project}");
    QString m_fileTemplate = QStringLiteral("{date}_{project}_{seq}");
    QString m_lastProject;
    QStringList m_recentProjects;
    QSet<MediaCategory> m_includedCategories;
    bool m_playSuccessSound = true;
    bool m_skipShortClips = true;
    qint64 m_shortClipSeconds = 5;
    bool m_quickDump = false;
    DateFilter m_dateFilter;
    FileRules m_fileRules;
    bool m_migratedInMemory = false;
    ThemeID m_themeID = ThemeID::standard;
    AppAppearance m_appearance = AppAppearance::dark;
    MediaLayout m_mediaLayout = MediaLayout::list;
    bool m_showListThumbnails = false;
    bool m_keepRunningInMenuBar = false;
    bool m_askToImport = true;
    ImportPromptStyle m_importPromptStyle = ImportPromptStyle::notification;
    bool m_showMenuBarIcon = true;
    QList<IgnoredImportCard> m_ignoredImportCards;
};
