#pragma once

// Every key Orvel keeps in the per-user defaults database. The names are the stored file's own, so a reader and a
// writer in different corners of the program must spell them alike: they are declared here and nowhere else.
namespace SettingKeys {

// The user's preferences.
inline constexpr char destinationPath[] = "destinationPath";
inline constexpr char destinationBookmark[] = "destinationBookmark";
inline constexpr char ejectAfterOffload[] = "ejectAfterOffload";
inline constexpr char folderTemplate[] = "folderTemplate";
inline constexpr char fileTemplate[] = "fileTemplate";
inline constexpr char lastProject[] = "lastProject";
inline constexpr char recentProjects[] = "recentProjects";
inline constexpr char excludedCategories[] = "excludedCategories";
inline constexpr char playSuccessSound[] = "playSuccessSound";
inline constexpr char skipShortClips[] = "skipShortClips";
inline constexpr char shortClipSeconds[] = "shortClipSeconds";
inline constexpr char theme[] = "theme";
inline constexpr char appearance[] = "appearance";
inline constexpr char mediaLayout[] = "mediaLayout";
inline constexpr char listThumbnails[] = "listThumbnails";
inline constexpr char quickDump[] = "quickDump";
inline constexpr char dateFilter[] = "dateFilter";
inline constexpr char keepRunningInMenuBar[] = "keepRunningInMenuBar";
inline constexpr char askToImport[] = "askToImportOnMount";
inline constexpr char showMenuBarIcon[] = "showMenuBarIcon";
inline constexpr char importPromptStyle[] = "importPromptStyle";
inline constexpr char ignoredImportCards[] = "ignoredImportCards";
inline constexpr char fileRules[] = "fileRules";
inline constexpr char settingsTab[] = "settingsTab";

// Where the user left the windows.
inline constexpr char mainWindowGeometry[] = "mainWindowGeometry";

// Updates.
inline constexpr char updateFeed[] = "updateFeedURL";
inline constexpr char automaticallyChecksForUpdates[] = "automaticallyChecksForUpdates";
inline constexpr char lastUpdateCheck[] = "lastUpdateCheck";

// First start and the setup assistant.
inline constexpr char onboardingFinished[] = "onboardingFinished";
inline constexpr char onboardingStep[] = "onboardingStep";
inline constexpr char onboardingDraft[] = "onboardingDraft";
inline constexpr char demoOnboarding[] = "OrvelDemoOnboarding";

// Things said once.
inline constexpr char destinationMovedToFavorites[] = "destinationMovedToFavorites";
inline constexpr char trayMissingNoteShown[] = "trayMissingNoteShown";
inline constexpr char lastSeenCrashReport[] = "OrvelLastSeenCrashReportDate";
inline constexpr char migratedFromEarlierProduct[] = "migratedFromPimbrook";

// The support prompt's schedule.
inline constexpr char supportPromptFirstLaunch[] = "supportPromptFirstLaunch";
inline constexpr char supportPromptSuccessfulOffloads[] = "supportPromptSuccessfulOffloads";
inline constexpr char supportPromptTimesShown[] = "supportPromptTimesShown";
inline constexpr char supportPromptNextAskDate[] = "supportPromptNextAskDate";
inline constexpr char supportPromptNeverAskAgain[] = "supportPromptNeverAskAgain";

} // namespace SettingKeys
