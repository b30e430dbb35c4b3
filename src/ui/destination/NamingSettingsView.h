#pragma once

#include "engine/NamingTemplate.h"
#include "engine/TemplateToken.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <optional>

class AppSettings;
class CameraStore;
class ExamplePaths;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TokenChips;

// The Naming tab of the settings window: the folder and file templates, each typed straight into the settings
// with its problems listed live under it, the built-in pairs, the tokens as chips that append to the template last
// edited, and where two sample files would go.
class NamingSettingsView : public QWidget
{
    Q_OBJECT

public:
    enum class TemplateField { folder, file };

    NamingSettingsView(AppSettings &settings, CameraStore &cameras, QWidget *parent = nullptr);

    TemplateField target() const { return m_target; }
    std::optional<TemplateField> focused() const { return m_focused; }
    QLineEdit *field(TemplateField field) const;
    // The lines under a field: the issues in the parser's order, or the note.
    QStringList messages(TemplateField field) const;
    QString footer() const;
    // The "Examples" menu as it would open now: the pairs' names, "" for the divider, "Reset to Default"; and which
    // pair carries the checkmark.
    QMenu *examplesMenu();
    TokenChips *chips() const { return m_chips; }
    ExamplePaths *examples() const { return m_examples; }

    void insert(TemplateToken token);
    void choosePair(int index);
    void resetToDefault();

    static QString note(TemplateField field);

private:
    QWidget *templateEditor(const QString &title, TemplateField field);
    void followSettings();
    void showIssues(TemplateField field);
    void followFocus(QWidget *now);
    void fillMenu();

    AppSettings &m_settings;
    TemplateField m_target = TemplateField::file;
    std::optional<TemplateField> m_focused;
    QLineEdit *m_folderField = nullptr;
    QLineEdit *m_fileField = nullptr;
    QVBoxLayout *m_folderLines = nullptr;
    QVBoxLayout *m_fileLines = nullptr;
    QLabel *m_footer = nullptr;
    QToolButton *m_examplesButton = nullptr;
    QMenu *m_menu = nullptr;
    TokenChips *m_chips = nullptr;
    ExamplePaths *m_examples = nullptr;
    // The issues' words take the theme's readable orange and red.
    ThemeWatcher m_theme{this, [this] {
                             if (m_folderLines && m_fileLines) {
                                 showIssues(TemplateField::folder);
                                 showIssues(TemplateField::file);
                             }
                         }};
};
