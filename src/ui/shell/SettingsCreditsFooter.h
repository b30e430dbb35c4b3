#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The credits line at the foot of the General settings: "Made by …" · Support · Report a Bug… · Tip Jar, in caption
// text, centred. The dots between the items are drawn, not written, so a screen reader reads only the items.
class SettingsCreditsFooter : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QUrl &)> openUrl; // the mail link and the tip page; QDesktopServices when empty
        std::function<void()> reportBug;           // returns at once
        QString marketingVersion;                  // for the support mail's version line
    };

    explicit SettingsCreditsFooter(Actions actions, QWidget *parent = nullptr);

    QPushButton *supportLink() const { return m_support; }
    QPushButton *reportBugLink() const { return m_reportBug; }
    QPushButton *tipJarLink() const { return m_tipJar; }

private:
    void open(const QUrl &url) const;
    void restyle();

    Actions m_actions;
    ThemeWatcher m_theme;
    QLabel *m_madeBy = nullptr;
    QPushButton *m_support = nullptr;
    QPushButton *m_reportBug = nullptr;
    QPushButton *m_tipJar = nullptr;
};
