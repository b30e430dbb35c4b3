#include "orvel/AppDelegate.h"
#include "orvel/BuildNumber.h"
#include "orvel/ViewParts.h"

#include "app/support/BugReporter.h"
#include "app/support/CrashReports.h"
#include "app/support/MailComposer.h"
#include "app/support/Support.h"
#include "app/support/SupportPrompt.h"
#include "platform/LogSink.h"
#include "scanning/Ledger.h"
#include "platform/Log.h"
#include "stores/Defaults.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/AppMenus.h"
#include "ui/shell/AppResources.h"
#include "ui/shell/CrashReportOffer.h"
#include "ui/shell/OpeningNotice.h"
#include "ui/shell/PathNotice.h"
#include "ui/shell/PlainMessageBox.h"
#include "ui/shell/SettingsCreditsFooter.h"
#include "ui/shell/SupportPromptCard.h"
#include "ui/shell/UpdateSettingsSection.h"
#include "stores/SettingKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

AppDelegate::AppDelegate(AppModel &model, MainWindow &window, Options options, QObject *parent)
    : QObject(parent), m_model(model), m_window(window), m_options(std::move(options)), m_windows(m_access),
      m_placement(window, m_options.defaults, QString::fromLatin1(SettingKeys::mainWindowGeometry))
{
    // The window comes back where the user left it, before it is first shown.
    m_placement.restore();
    m_access.openAction = [this] { m_window.show(); };
    SettingsWindow::Parts settingsParts;
    settingsParts.general.trayAvailable = [this] { return m_hasTray; };
    // The window is made when first shown, after the update checker and the bug reporter below exist.
    settingsParts.general.updateSection = [this](QWidget *parent) { return new UpdateSettingsSection(*m_updates, parent); };
    settingsParts.general.credits = [this](QWidget *parent) {
        SettingsCreditsFooter::Actions actions;
        actions.openUrl = [this](const QUrl &url) { openUrl(url); };
        actions.reportBug = [this] { sendReport(); };
        actions.marketingVersion = Support::marketingVersion(m_options.version);
        return new SettingsCreditsFooter(std::move(actions), parent);
    };
    m_settings =
        std::make_unique<SettingsHost>(ViewParts::settings(model), m_options.defaults, std::move(settingsParts));
    m_access.openSettingsAction = [this] { m_settings->show(); };
    QApplication::setWindowIcon(AppResources::appIcon());
    m_window.installEventFilter(this);

    BugReporter::Setup report;
    report.appVersion = Support::marketingVersion(m_options.version);
    report.build = Support::bundleBuild(buildNumber());
    if (const LogSink *sink = m_options.logSink) {
        report.readLog = [sink](const QDateTime &since) {
            return sink->recentLines(since, QString::fromLatin1(Log::subsystem) + u'.');
        };
    }
    report.openUrl = m_options.openUrl;
    report.privateNames = [this] {
        // The cards and drives now in.
        QStringList names;
        for (const CardVolume &card : m_model.mountedCards())
            names << card.name;
        names.removeDuplicates();
        return names;
    };
    // Every card the ledger remembers: a long history is a long copy, made with the report's other reading.
    report.rememberedNames = [ledger = m_model.sharedLedger()] {
        QStringList names;
        for (const LedgerEntry &entry : ledger->entries())
            names << entry.cardName;
        return names;
    };
    m_reporter = std::make_unique<BugReporter>(std::move(report),
                                               std::make_unique<XdgEmailComposer>(m_options.mailProgram));
    connect(m_reporter.get(), &BugReporter::notSent, this, [this](const QString &folder, const QString &recipient) {
        if (m_reportNotSent)
            m_reportNotSent->close();
        const QString title = PathNotice::reportNotSentTitle();
        const QString message = PathNotice::reportNotSentMessage(folder, recipient);
        m_reportNotSent = m_reportOpening ? m_reportOpening->failed(title, message, folder)
                                          : PathNotice::show(title, message, folder, WindowAccess::window());
        m_reportNotSent->setObjectName(QStringLiteral("reportNotSent"));
    });
    connect(m_reporter.get(), &BugReporter::handedOver, this, [this] {
        if (m_reportOpening)
            m_reportOpening->opened();
    });
    m_updates = std::make_unique<UpdateChecker>(m_options.defaults, Support::marketingVersion(m_options.version),
                                                m_options.fetchFeed);
    m_updates->setBuiltInFeed(m_options.updateFeed);
    connect(m_updates.get(), &UpdateChecker::checked, this, &AppDelegate::showUpdateResult);

    AppCommands commands;
    commands.quit = [] { QCoreApplication::quit(); };
    commands.showSettings = [this] { m_settings->show(); };
    commands.showAcknowledgements = [this] { showAcknowledgements(); };
    commands.showAbout = [this] { showAbout(); };
    commands.contactSupport = [this] {
        openUrl(Support::supportEmailURL(Support::marketingVersion(m_options.version), Support::systemVersion()));
    };
    commands.reportBug = [this] { sendReport(); };
    commands.tipJar = [this] { openUrl(Support::tipJarURL()); };
    // A build from the system's archive has no feed: it updates through the system, and shows no update command.
    if (m_updates->isConfigured())
        commands.checkForUpdates = [this] { m_updates->checkForUpdates(); };
    AppMenus::install(m_window, commands);
    if (auto *check = m_window.findChild<QAction *>(QStringLiteral("checkForUpdates"))) {
        const auto follow = [this, check] { check->setEnabled(m_updates->canCheckForUpdates()); };
        connect(m_updates.get(), &UpdateChecker::canCheckForUpdatesChanged, check, follow);
        if (m_updates->isConfigured())
            follow();
    }

    m_supportOverlay = new SupportPromptOverlay(model.supportPrompt(), [this] { openUrl(Support::tipJarURL()); },
                                                &m_window);
    m_crashOfferTimer.setSingleShot(true);
    m_crashOfferTimer.setInterval(crashOfferDelayMsecs);
    connect(&m_crashOfferTimer, &QTimer::timeout, this, &AppDelegate::offerCrashReportOrSupport);

    checkTray();
    m_tray = std::make_unique<TrayItem>(ViewParts::tray(model), m_access, [this] { return m_hasTray; });
    m_model.setWindows(&m_windows);
    connect(&model.settings(), &AppSettings::keepRunningInMenuBarChanged, this, &AppDelegate::followKeepRunning);
    applyQuitRule();
}

AppDelegate::~AppDelegate()
{
    // The card answers to the model's store, which may go before the main window does.
    delete m_supportOverlay;
    m_model.setWindows(nullptr);
    m_window.removeEventFilter(this);
}

void AppDelegate::checkTray()
{
    // Qt asks the session bus (StatusNotifier) or the X server (XEmbed) each time: asked only when the answer
    // matters, at start, when "Keep Orvel running" changes and as the main window closes.
    m_hasTray = m_options.trayAvailable ? m_options.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool AppDelegate::keepsRunning() const
{
    return m_model.settings().keepRunningInMenuBar() && m_hasTray;
}

void AppDelegate::launch()
{
    qCInfo(Log::app, "%s launched",
           qUtf8Printable(QStringLiteral("Orvel ") + Support::marketingVersion(m_options.version) + QStringLiteral(" (")
                          + Support::bundleBuild(buildNumber()) + QStringLiteral("), ") + Support::systemVersion()));
    applyQuitRule();
    // The first-run wizard is decided before any window is shown: when it is due it is the first window the user
    // sees, and the main window comes up as the wizard ends (its routes show it). A login launch never shows it.
    const bool wizardShown = m_options.onboarding && !m_options.launchedAtLogin && showOnboardingIfNeeded();
    // A login launch that keeps running stays in the tray: its window is never shown.
    if (!wizardShown && !(m_options.launchedAtLogin && keepsRunning()))
        m_window.show();
    // A login launch skips the crash offer as it skips the wizard.
    if (!m_options.launchedAtLogin)
        m_crashOfferTimer.start();
    m_reporter->removeLeftovers();
    m_updates->checkIfDue();
    noteMissingTrayOnce();
}

bool AppDelegate::showOnboardingIfNeeded()
{
    if (!m_options.defaults)
        return false;
    OnboardingLauncher::Options options;
    options.enabled = true;
    options.routes.showMain = [this](bool activate) { m_access.show(activate); };
    options.routes.showSettings = [this] { m_access.showSettings(); };
    options.routes.select = [this](const CardVolume &card) { m_model.cardController().select(card, false); };
    options.routes.hideMain = [this] {
        if (m_window.isVisible())
            m_window.hide();
    };
    options.chooser = [this](const std::optional<QString> &start, const QString &message) {
        return m_windows.chooseFolder(start, message);
    };
    options.home = QDir::homePath();
    options.version = m_options.version;
    return m_onboarding.showIfNeeded(ViewParts::onboarding(m_model), *m_options.defaults, std::move(options))
           != nullptr;
}

void AppDelegate::offerCrashReportOrSupport()
{
    std::optional<CrashReports::File> report;
    if (m_options.defaults && !m_options.crashDirectory.isEmpty())
        report = CrashReports::takeNewReport(*m_options.defaults, m_options.crashDirectory);
    if (report) {
        QPointer<AppDelegate> self(this);
        m_crashOffer = CrashReportOffer::show(WindowAccess::window(), [self, report] {
            if (self)
                self->sendReport(report);
        });
        return;
    }
    // One question at a time: the support card waits for a start without a crash to tell about.
    if (WindowAccess::window())
        SupportPrompt::showIfDue(m_model.supportPrompt(), QDateTime::currentDateTimeUtc(), m_model.isBusy());
}

void AppDelegate::openUrl(const QUrl &url) const
{
    if (m_options.openUrl)
        m_options.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void AppDelegate::sendReport(const std::optional<CrashReports::File> &crashReport)
{
    // One report at a time is being opened; an earlier one still unanswered is told about by its own answer.
    if (m_reportOpening)
        m_reportOpening->opened();
    m_reportOpening = OpeningNotice::start(OpeningNotice::mailTitle(), WindowAccess::window());
    m_reporter->compose(crashReport);
}

void AppDelegate::showUpdateResult(const UpdateChecker::Result &result)
{
    // An automatic check speaks only when there is something new.
    if (!result.userInitiated && result.outcome != UpdateChecker::Outcome::newer)
        return;
    if (m_updateResult)
        m_updateResult->close();
    const bool newer = result.outcome == UpdateChecker::Outcome::newer;
    m_updateResult = PlainMessageBox::create(
        result.outcome == UpdateChecker::Outcome::failed ? QMessageBox::Warning : QMessageBox::Information,
        result.message,
        newer ? QStringLiteral("Get it from its download page. Orvel never installs anything by itself.") : QString(),
        WindowAccess::window());
    m_updateResult->setObjectName(QStringLiteral("updateResult"));
    if (newer && result.offer) {
        QPushButton *page = m_updateResult->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        m_updateResult->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
        m_updateResult->setDefaultButton(page);
        const QUrl address = result.offer->page;
        connect(page, &QPushButton::clicked, this, [this, address] { openUrl(address); });
    } else {
        m_updateResult->setStandardButtons(QMessageBox::Ok);
    }
    m_updateResult->show();
}

void AppDelegate::reopen()
{
    m_access.show(true);
}

void AppDelegate::followKeepRunning()
{
    checkTray();
    m_tray->update();
    applyQuitRule();
    noteMissingTrayOnce();
}

void AppDelegate::applyQuitRule()
{
    QGuiApplication::setQuitOnLastWindowClosed(!keepsRunning());
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Before Qt decides whether this was the last window: a tray that came or went since is taken into account.
    if (watched == &m_window && event->type() == QEvent::Close) {
        checkTray();
        m_tray->update();
        applyQuitRule();
    }
    return QObject::eventFilter(watched, event);
}

QString AppDelegate::trayNoteTitle()
{
    return QStringLiteral("Orvel quits when you close its window");
}

QString AppDelegate::trayNoteMessage()
{
    return QStringLiteral("“Keep Orvel running in the tray” is on, but this desktop has no tray for Orvel’s icon. "
                          "So that Orvel never keeps running where you can’t reach it, it quits when you close its "
                          "window.");
}

void AppDelegate::noteMissingTrayOnce()
{
    if (!m_model.settings().keepRunningInMenuBar() || m_hasTray || m_trayNote)
        return;
    const QString key = QString::fromLatin1(SettingKeys::trayMissingNoteShown);
    if (m_options.defaults && m_options.defaults->boolValue(key))
        return;
    if (m_options.defaults)
        m_options.defaults->setBool(key, true);
    // The note stands over the window the user works in (Settings, where the setting was turned on): a window manager
    // raises a dialog's parent along with it, so a note of the main window's would bury Settings under it.
    QWidget *parent = QApplication::activeWindow();
    if (!parent || !parent->isVisible())
        parent = WindowAccess::window();
    m_trayNote = PlainMessageBox::create(QMessageBox::Information, trayNoteTitle(), trayNoteMessage(), parent);
    m_trayNote->setObjectName(QStringLiteral("trayNote"));
    m_trayNote->setStandardButtons(QMessageBox::Ok);
    m_trayNote->show();
}

void AppDelegate::showAcknowledgements()
{
    m_acknowledgements.show(Acknowledgements::textOrFallback(AppResources::acknowledgementsPath()));
}

void AppDelegate::showAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    const Support::AboutPanelOptions options =
        Support::aboutPanelOptions(Support::marketingVersion(m_options.version), AppResources::appIcon());
    m_about = PlainMessageBox::create(QMessageBox::NoIcon, options.applicationName, options.applicationVersion,
                                      WindowAccess::window());
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setWindowTitle(QStringLiteral("About Orvel"));
    if (options.icon)
        m_about->setIconPixmap(options.icon->pixmap(64, 64));
    m_about->setStandardButtons(QMessageBox::Ok);
    m_about->show();
}
