#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class UpdateChecker;

// The "Updates" section of the General settings: the switch for the daily check and a note on how to check by hand.
// Hidden unless an update feed is configured: a build from the system's archive updates through the system. There is
// no switch for installing updates: Orvel never downloads or runs anything.
class UpdateSettingsSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit UpdateSettingsSection(UpdateChecker &checker, QWidget *parent = nullptr);

    QCheckBox *automaticChecks() const { return m_automatic; }
    QLabel *footer() const { return m_footer; }

    static QString footerText();

private:
    UpdateChecker &m_checker;
    QCheckBox *m_automatic = nullptr;
    QLabel *m_footer = nullptr;
};
