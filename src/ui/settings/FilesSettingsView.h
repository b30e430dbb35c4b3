#pragma once

#include "scanning/FileRules.h"

#include <QWidget>

class AppSettings;
class EditableList;
class QLabel;
class QPushButton;

// The Files pane: the proxy extensions, the sidecar extensions and the ignore patterns as chip lists, a notice when
// an ignore pattern would hide photos or videos, and "Restore Defaults". Every change is cleaned as a whole list and
// stored in the settings at once.
class FilesSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit FilesSettingsView(AppSettings &settings, QWidget *parent = nullptr);

    EditableList *proxies() const { return m_proxies; }
    EditableList *sidecars() const { return m_sidecars; }
    EditableList *ignoreList() const { return m_ignore; }
    QWidget *riskNotice() const { return m_risk; }
    QPushButton *restoreDefaults() const { return m_restore; }

    // The patterns joined by ", " and the one sentence; empty when no pattern matches photos or videos.
    static QString riskNoticeText(const QStringList &ignorePatterns);
    // All three lists equal the built-in ones, element by element and in order.
    static bool equalsStandard(const FileRules &rules);
    // The Ignore List's entry cleaning: the one pattern as cleanPatterns() leaves it, or nothing.
    static std::optional<QString> cleanPattern(const QString &typed);

private:
    void refresh();

    AppSettings &m_settings;
    EditableList *m_proxies;
    EditableList *m_sidecars;
    EditableList *m_ignore;
    QWidget *m_risk;
    QPushButton *m_restore;
};
