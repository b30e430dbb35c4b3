#pragma once

#include "stores/OffloadPreset.h"
#include "ui/settings/PresetParts.h"

#include <QUuid>
#include <QWidget>

class PresetSetup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ShortClipSlider;

// The form that edits one stored preset. It keeps no copy: every field reads the preset from the store when it is
// shown, and every change (each keystroke in a text field) is written back at once through the write-back rule, so
// an edit of the preset in use reaches the current setup while the setup still equals it and nothing runs.
class PresetEditor : public QWidget
{
    Q_OBJECT

public:
    PresetEditor(const QUuid &id, PresetParts parts, PresetSetup &setup, QWidget *parent = nullptr);

    const QUuid &id() const { return m_id; }
    // The stored preset, or the fallback when the store no longer holds it.
    OffloadPreset preset() const;
    bool isActive() const;

    QLineEdit *nameField() const { return m_name; }
    QComboBox *destination() const { return m_destination; }
    QLineEdit *folders() const { return m_folders; }
    QLineEdit *files() const { return m_files; }
    QWidget *templateWarning() const { return m_templateWarning; }
    QComboBox *camera() const { return m_camera; }
    ShortClipSlider *shortClips() const { return m_shortClips; }
    QCheckBox *quickDump() const { return m_quickDump; }
    QLabel *rulesSummary() const { return m_rulesSummary; }
    QPushButton *useCurrentRules() const { return m_useCurrentRules; }
    QPushButton *updateFromCurrent() const { return m_updateFromCurrent; }
    QPushButton *apply() const { return m_apply; }
    QLabel *inUse() const { return m_inUse; }

private:
    void write(const std::function<void(OffloadPreset &)> &change);
    // Everything the form shows, the lists included.
    void refresh();
    // What depends on the current setup and on a run: whether the preset is in use, can be applied, or can take the
    // current file rules.
    void refreshUse();
    void fillDestinations(const OffloadPreset &preset);
    void fillCameras(const OffloadPreset &preset);

    const QUuid m_id;
    PresetParts m_parts;
    PresetSetup &m_setup;
    QLineEdit *m_name;
    QComboBox *m_destination;
    QLineEdit *m_folders;
    QLineEdit *m_files;
    QWidget *m_templateWarning;
    QComboBox *m_camera;
    ShortClipSlider *m_shortClips;
    QCheckBox *m_quickDump;
    QLabel *m_rulesSummary;
    QPushButton *m_useCurrentRules;
    QPushButton *m_updateFromCurrent;
    QPushButton *m_apply;
    QLabel *m_inUse;
    QWidget *m_inUseMark;
};
