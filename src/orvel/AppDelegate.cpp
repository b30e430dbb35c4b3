#include "orvel/AppDelegate.h"

#include "app/AppModel.h"
#include "platform/Log.h"
#include "stores/Defaults.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/AppMenus.h"
#include "ui/shell/AppResources.h"
#include "ui/shell/PlainMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QSysInfo>
#include <QSystemTrayIcon>

AppDelegate::AppDelegate(AppModel &model, MainWindow &window, Options options, QObject *parent)
    : QObject(parent), m_model(model), m_window(window), m_options(std::move(options)), m_windows(m_access)
{
    m_access.openAction = [this] { m_window.show(); };
    SettingsWindow::Parts settingsParts;
    settingsParts.general.trayAvailable = [this] { return m_hasTray; };
    m_settings = std::make_unique<SettingsHost>(model, m_options.defaults, std::move(settingsParts));
    m_access.openSettingsAction = [this] { m_settings->show(); };
    QApplication::setWindowIcon(AppResources::appIcon());
    m_window.installEventFilter(this);

    AppCommands commands;
    commands.quit = [] { QCoreApplication::quit(); };
    commands.showSettings = [this] { m_settings->show(); };
    commands.showAcknowledgements = [this] { showAcknowledgements(); };
    commands.showAbout = [this] { showAbout(); };
    // Support mail, the tip jar, bug reports and update checks arrive with their own parts; until then their
    // commands stay in the Help menu, disabled.
    AppMenus::install(m_window, commands);

    checkTray();
    m_tray = std::make_unique<TrayItem>(model, m_access, [this] { return m_hasTray; });
    m_model.setWindows(&m_windows);
    connect(&model.settings(), &AppSettings::keepRunningInMenuBarChanged, this, &AppDelegate::followKeepRunning);
    applyQuitRule();
}

AppDelegate::~AppDelegate()
{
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
    qCInfo(Log::app, "Orvel %s launched",
           qUtf8Printable(QStringLiteral("Orvel ") + m_options.version + QStringLiteral(" (?), ")
                          + QSysInfo::prettyProductName()));
    applyQuitRule();
    // A login launch that keeps running stays in the tray: its window is never shown.
    if (!(m_options.launchedAtLogin && keepsRunning()))
        m_window.show();
    // The crash-report offer and the first-run wizard come with their own parts; a login launch will skip both.
    noteMissingTrayOnce();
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
    const QString key = QString::fromLatin1(trayNoteKey);
    if (m_options.defaults && m_options.defaults->boolValue(key))
        return;
    if (m_options.defaults)
        m_options.defaults->setBool(key, true);
    QWidget *parent = WindowAccess::window();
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
    m_about = PlainMessageBox::create(QMessageBox::NoIcon, QStringLiteral("Orvel"),
                                      QStringLiteral("Version ") + m_options.version, WindowAccess::window());
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setIconPixmap(AppResources::appIcon().pixmap(64, 64));
    m_about->setStandardButtons(QMessageBox::Ok);
    m_about->show();
}
