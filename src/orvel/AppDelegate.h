#pragma once

#include "app/support/CrashReports.h"
#include "app/support/Updates.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/shell/AcknowledgementsWindow.h"
#include "ui/shell/DesktopWindows.h"
#include "ui/shell/OpeningNotice.h"
#include "ui/shell/SettingsHost.h"
#include "ui/shell/SupportPromptCard.h"
#include "ui/shell/TrayItem.h"
#include "ui/shell/WindowAccess.h"
#include "ui/shell/WindowPlacement.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class AppModel;
class BugReporter;
class Defaults;
class LogSink;
class MainWindow;



// What frames the running application around its model: the main window with its menus, the tray icon, the
// acknowledgements, the launch rules and the quit rule.
//
// Keep running: with "Keep Orvel running in the tray" on, closing the last window leaves Orvel running with its tray
// icon; with it off, Orvel quits. A desktop without a tray (stock GNOME) has nowhere to show the icon, and an Orvel
// left running there could only be found by starting it again; so without a tray the setting does not keep Orvel
// running, and the user is told so once.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool launchedAtLogin = false;         // started by the login autostart entry
        std::function<bool()> trayAvailable;  // QSystemTrayIcon::isSystemTrayAvailable when empty
        Defaults *defaults = nullptr;         // the main window's place, the missing tray's note
        QString version;                      // for the launch line and About
        const LogSink *logSink = nullptr;     // the log a bug report reads; none: reports carry no log
        QString crashDirectory;               // where crash reports are found; none: no crash offer
        UpdateChecker::Fetch fetchFeed;       // reads the update feed; none: no update checks
        QString updateFeed;                   // the build's update feed; empty: none unless the settings name one
        std::function<bool(const QUrl &)> openUrl; // false when nothing opened it; QDesktopServices when empty
        QString mailProgram = QStringLiteral("xdg-email");
        bool onboarding = false;              // offer the first-run wizard; the executable turns it on, tests do not
    };

    // How long after the launch the crash offer comes: the main window is up and settled by then.
    static constexpr int crashOfferDelayMsecs = 1500;

    AppDelegate(AppModel &model, MainWindow &window, Options options, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch: logs it, sets the quit rule, and shows the first-run wizard when it is due, else the main window
    // unless a login launch keeps running in the tray.
    void launch();
    // Another launch asked for the window.
    void reopen();

    // Closing the last window leaves Orvel running: the setting is on and the desktop has a tray.
    bool keepsRunning() const;

    WindowAccess &windowAccess() { return m_access; }
    DesktopWindows &windows() { return m_windows; }
    TrayItem &tray() { return *m_tray; }
    AcknowledgementsWindow &acknowledgements() { return m_acknowledgements; }
    OnboardingLauncher &onboarding() { return m_onboarding; }
    SettingsHost &settings() { return *m_settings; }
    // The note about the missing tray while it is open.
    QMessageBox *trayNote() const { return m_trayNote; }

    void showAcknowledgements();
    void showAbout();
    // The About box while it is open.
    QMessageBox *about() const { return m_about; }

    BugReporter &bugReporter() { return *m_reporter; }
    UpdateChecker &updates() { return *m_updates; }
    SupportPromptOverlay *supportPrompt() const { return m_supportOverlay; }
    // The crash offer while it is open.
    QMessageBox *crashOffer() const { return m_crashOffer; }
    // What was said when no mail program took a bug report, while it is open.
    QMessageBox *reportNotSent() const { return m_reportNotSent; }
    // A bug report (with the crash report, when there is one) for the mail program; the user sees at once that it is
    // being opened.
    void sendReport(const std::optional<CrashReports::File> &crashReport = std::nullopt);
    // What the user sees while a report is being handed to the mail program, until it is answered.
    OpeningNotice *reportOpening() const { return m_reportOpening; }
    bool crashOfferScheduled() const { return m_crashOfferTimer.isActive(); }
    // The look for a new crash report made 1.5 seconds after the launch (not after a login launch); when there is
    // none, the support card gets its turn.
    void offerCrashReportOrSupport();
    static QString trayNoteTitle();
    static QString trayNoteMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followKeepRunning();
    void applyQuitRule();
    void noteMissingTrayOnce();
    void checkTray();
    void openUrl(const QUrl &url) const;
    void showUpdateResult(const UpdateChecker::Result &result);

    AppModel &m_model;
    MainWindow &m_window;
    Options m_options;
    WindowAccess m_access;
    DesktopWindows m_windows;
    WindowPlacement m_placement; // the main window's size and place across runs
    AcknowledgementsWindow m_acknowledgements;
    std::unique_ptr<TrayItem> m_tray;
    std::unique_ptr<SettingsHost> m_settings;
    QPointer<QMessageBox> m_trayNote;
    QPointer<QMessageBox> m_about;
    std::unique_ptr<BugReporter> m_reporter;
    std::unique_ptr<UpdateChecker> m_updates;
    QPointer<SupportPromptOverlay> m_supportOverlay;
    QPointer<QMessageBox> m_crashOffer;
    QPointer<QMessageBox> m_updateResult;
    QPointer<QMessageBox> m_reportNotSent;
    QPointer<OpeningNotice> m_reportOpening;
    QTimer m_crashOfferTimer;
    bool m_hasTray = false; // as last asked

    // The first-run wizard.
    // Opens the first-run wizard when it is due; true when it did.
    bool showOnboardingIfNeeded();
    OnboardingLauncher m_onboarding;
};
