#pragma once

#include "engine/NamingTemplates.h"
#include "scanning/CardVolume.h"
#include "scanning/DateFilter.h"
#include "scanning/FileRules.h"
#include "scanning/MediaCategory.h"
#include "stores/Defaults.h"
#include "stores/OffloadPreset.h"
#include "stores/SettingCodecs.h"
#include "stores/SettingKeys.h"
#include "stores/SettingsEnums.h"
#include "stores/StoredSetting.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// A card the user asked never to be asked about again.
struct IgnoredImportCard
{
    QString identity; // the card's volume identity
    QString name;     // its name when it was ignored, for the settings window

    friend bool operator==(const IgnoredImportCard &, const IgnoredImportCard &) = default;
};

namespace SettingCodecs {
struct IgnoredImportCards
{
    using Value = QList<IgnoredImportCard>;
    static constexpr bool writeUnchanged = true;
    static std::optional<Value> read(const Defaults &d, const QString &key);
    static void write(Defaults &d, const QString &key, const Value &cards);
};
} // namespace SettingCodecs

// Every user preference that does not live in a JSON store, each under its own key in the defaults database. Read
// once at creation with silent repairs; an assignment is written at once (also when the value did not change, except
// the date filter and the file rules) and published only when the value changed. Main thread only.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    // Without a database nothing is ever read or written.
    explicit AppSettings(Defaults *defaults, QObject *parent = nullptr);

    // A modal folder chooser: starting folder and message in, the chosen folder or nothing out.
    using FolderChooser = std::function<std::optional<QString>(const std::optional<QString> &start, const QString &message)>;

    std::optional<QString> destinationPath() const { return m_destinationPath.get(); }
    // What finds the destination's folder on its drive wherever the drive is mounted (see FolderBookmark); none until
    // it was made for the path, and in settings of earlier versions.
    std::optional<QByteArray> destinationBookmark() const;
    bool ejectAfterOffload() const { return m_ejectAfterOffload.get(); }
    QString folderTemplate() const { return m_folderTemplate.get(); }
    QString fileTemplate() const { return m_fileTemplate.get(); }
    QString lastProject() const { return m_lastProject.get(); }
    QStringList recentProjects() const { return m_recentProjects.get(); }
    QSet<MediaCategory> includedCategories() const { return m_includedCategories.get(); }
    bool playSuccessSound() const { return m_playSuccessSound.get(); }
    bool skipShortClips() const { return m_skipShortClips.get(); }
    qint64 shortClipSeconds() const { return m_shortClipSeconds.get(); }
    bool quickDump() const { return m_quickDump.get(); }
    DateFilter dateFilter() const { return m_dateFilter.get(); }
    FileRules fileRules() const { return m_fileRules.get(); }
    bool migratedInMemory() const { return m_migratedInMemory; }
    void setMigratedInMemory(bool migrated) { m_migratedInMemory = migrated; }
    ThemeID themeID() const { return m_themeID.get(); }
    AppAppearance appearance() const { return m_appearance.get(); }
    MediaLayout mediaLayout() const { return m_mediaLayout.get(); }
    bool showListThumbnails() const { return m_showListThumbnails.get(); }
    bool keepRunningInMenuBar() const { return m_keepRunningInMenuBar.get(); }
    bool askToImport() const { return m_askToImport.get(); }
    ImportPromptStyle importPromptStyle() const { return m_importPromptStyle.get(); }
    bool showMenuBarIcon() const { return m_showMenuBarIcon.get(); }
    // The tray icon is wanted: Orvel keeps running and shows its icon. Follows both settings' signals.
    bool menuBarIconWanted() const { return keepRunningInMenuBar() && showMenuBarIcon(); }
    QList<IgnoredImportCard> ignoredImportCards() const { return m_ignoredImportCards.get(); }

    // A destination of another path forgets the bookmark of the one before.
    void setDestinationPath(const std::optional<QString> &path);
    // The bookmark of `path`'s folder, kept only while `path` is the destination.
    void setDestinationBookmark(const QString &path, const QByteArray &bookmark);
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
    qint64 shortClipSliderSeconds() const { return skipShortClips() ? shortClipSeconds() : 0; }

    static QByteArray encodeIgnoredCards(const QList<IgnoredImportCard> &cards);
    static std::optional<QList<IgnoredImportCard>> decodeIgnoredCards(const QByteArray &data);

Q_SIGNALS:
    void destinationPathChanged();
    void destinationBookmarkChanged();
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
    template <typename Codec, typename Value>
    void assign(StoredSetting<Codec> &setting, Value &&value, void (AppSettings::*changed)());

    using Seconds = SettingCodecs::BoundedInteger<1, 60>;

    Defaults *m_defaults = nullptr;
    StoredSetting<SettingCodecs::OptionalText> m_destinationPath{SettingKeys::destinationPath, std::nullopt};
    StoredSetting<SettingCodecs::OptionalText> m_destinationBookmark{SettingKeys::destinationBookmark, std::nullopt};
    StoredSetting<SettingCodecs::LenientBool> m_ejectAfterOffload{SettingKeys::ejectAfterOffload, false};
    StoredSetting<SettingCodecs::Text> m_folderTemplate{SettingKeys::folderTemplate, QStringLiteral("{date}/{project}")};
    StoredSetting<SettingCodecs::Text> m_fileTemplate{SettingKeys::fileTemplate, QStringLiteral("{date}_{project}_{seq}")};
    StoredSetting<SettingCodecs::Text> m_lastProject{SettingKeys::lastProject, QString()};
    StoredSetting<SettingCodecs::TextList> m_recentProjects{SettingKeys::recentProjects, QStringList()};
    StoredSetting<SettingCodecs::IncludedCategories> m_includedCategories{SettingKeys::excludedCategories,
                                                                          SettingCodecs::IncludedCategories::all()};
    StoredSetting<SettingCodecs::StrictBool> m_playSuccessSound{SettingKeys::playSuccessSound, true};
    StoredSetting<SettingCodecs::StrictBool> m_skipShortClips{SettingKeys::skipShortClips, true};
    StoredSetting<Seconds> m_shortClipSeconds{SettingKeys::shortClipSeconds, 5};
    StoredSetting<SettingCodecs::LenientBool> m_quickDump{SettingKeys::quickDump, false};
    StoredSetting<SettingCodecs::Json<DateFilter>> m_dateFilter{SettingKeys::dateFilter, DateFilter::anyDate()};
    StoredSetting<SettingCodecs::Json<FileRules>> m_fileRules{SettingKeys::fileRules, FileRules::standard()};
    bool m_migratedInMemory = false;
    StoredSetting<SettingCodecs::Named<ThemeID, SettingsValues::themeNames>> m_themeID{SettingKeys::theme,
                                                                                        ThemeID::standard};
    StoredSetting<SettingCodecs::Named<AppAppearance, SettingsValues::appearanceNames>> m_appearance{
        SettingKeys::appearance, AppAppearance::dark};
    StoredSetting<SettingCodecs::Named<MediaLayout, SettingsValues::mediaLayoutNames>> m_mediaLayout{
        SettingKeys::mediaLayout, MediaLayout::list};
    StoredSetting<SettingCodecs::LenientBool> m_showListThumbnails{SettingKeys::listThumbnails, false};
    StoredSetting<SettingCodecs::LenientBool> m_keepRunningInMenuBar{SettingKeys::keepRunningInMenuBar, false};
    StoredSetting<SettingCodecs::StrictBool> m_askToImport{SettingKeys::askToImport, true};
    StoredSetting<SettingCodecs::Named<ImportPromptStyle, SettingsValues::promptStyleNames>> m_importPromptStyle{
        SettingKeys::importPromptStyle, ImportPromptStyle::notification};
    StoredSetting<SettingCodecs::StrictBool> m_showMenuBarIcon{SettingKeys::showMenuBarIcon, true};
    StoredSetting<SettingCodecs::IgnoredImportCards> m_ignoredImportCards{SettingKeys::ignoredImportCards, {}};
};
