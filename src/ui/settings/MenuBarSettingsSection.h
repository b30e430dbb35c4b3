#pragma once

#include "ui/settings/FormSection.h"

#include <functional>

class AppSettings;
class LoginItem;
class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

// How Orvel lives in the background: keep running in the tray, ask to import and how, the tray icon, opening at
// login, and the cards never to ask about. Every control writes the settings or the login item at once.
//
// A desktop without a tray cannot keep Orvel running out of sight (Orvel would be unreachable), so there the section
// says that Orvel quits when its window closes; the settings themselves stay editable for a desktop that has one.
class MenuBarSettingsSection : public FormSection
{
    Q_OBJECT

public:
    MenuBarSettingsSection(AppSettings &settings, LoginItem &loginItem, std::function<bool()> trayAvailable,
                           QWidget *parent = nullptr);

    QCheckBox *keepRunning() const { return m_keepRunning; }
    QCheckBox *askToImport() const { return m_askToImport; }
    QComboBox *promptStyle() const { return m_promptStyle; }
    QCheckBox *showIcon() const { return m_showIcon; }
    QCheckBox *openAtLogin() const { return m_openAtLogin; }
    QLabel *loginError() const { return m_loginError; }
    QLabel *noTrayNote() const { return m_noTrayNote; }
    QWidget *ignoredCards() const { return m_ignoredBox; }

    static QString promptStyleHint();
    static QString showIconHint();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildIgnoredCards();

    AppSettings &m_settings;
    LoginItem &m_loginItem;
    std::function<bool()> m_trayAvailable;
    QCheckBox *m_keepRunning;
    QLabel *m_noTrayNote;
    QCheckBox *m_askToImport;
    QComboBox *m_promptStyle;
    QCheckBox *m_showIcon;
    QCheckBox *m_openAtLogin;
    QLabel *m_loginError;
    QWidget *m_ignoredBox;
    QVBoxLayout *m_ignoredRows;
};
