#pragma once

#include "ui/settings/PresetParts.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class PresetEditor;
class PresetSetup;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class StoreList;

// The Presets pane: the stored presets in the user's order with a bar to add (from the current setup), delete and
// duplicate them, and beside the list the editor of the selected preset. The selection is the pane's only state.
class PresetsSettingsView : public QWidget
{
    Q_OBJECT

public:
    PresetsSettingsView(PresetParts parts, PresetSetup &setup, QWidget *parent = nullptr);

    std::optional<QUuid> selection() const { return m_selection; }
    void select(const std::optional<QUuid> &id);
    StoreList *list() const { return m_list; }
    PresetEditor *editor() const;
    QWidget *placeholder() const { return m_placeholder; }
    QLabel *placeholderText() const { return m_placeholderText; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *duplicateButton() const { return m_duplicate; }
    QWidget *errorLine() const { return m_error; }
    // The badge under a preset's name: "In use", "In use · edited" or nothing.
    QString badge(const QUuid &id) const;
    QString rowName(const QUuid &id) const;

    void addPreset();
    void duplicateSelected();
    // Deletes one preset and moves the selection to the preset that takes its place.
    void remove(const QUuid &id);
    QMenu *rowMenu(const QUuid &id, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    // A row's name label resized: its name is shortened again for the width it has now.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildRows();
    // The selected row sits on the accent: its symbol and texts take the highlighted text colour there.
    void paintSelection();
    // The whole name where it fits, else shortened at the end; the whole name on hover over its row and to a screen
    // reader.
    void fitName(QLabel *name);
    void showEditor();

    PresetParts m_parts;
    PresetSetup &m_setup;
    std::optional<QUuid> m_selection;
    bool m_selecting = false; // the list is being made to show the selection
    StoreList *m_list;
    QStackedWidget *m_right;
    QPointer<PresetEditor> m_editor;
    QPointer<QWidget> m_editorScroll;
    QWidget *m_placeholder;
    QLabel *m_placeholderText;
    QToolButton *m_add;
    QToolButton *m_delete;
    QToolButton *m_duplicate;
    QWidget *m_error;
};
