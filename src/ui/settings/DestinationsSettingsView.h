#pragma once

#include "ui/settings/SettingsWindow.h"

#include <QUuid>
#include <QWidget>

class AppModel;
class DestinationStore;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class StoreList;

// The Destinations pane: the favorite destination folders in the user's order, each with its name edited in place,
// its folder, whether that folder is connected and which one is the default. Every change goes to the store at once;
// pointing the favorite in use at another folder moves the current destination with it.
class DestinationsSettingsView : public QWidget
{
    Q_OBJECT

public:
    DestinationsSettingsView(AppModel &model, SettingsWindow::FolderChooser chooseFolder, QWidget *parent = nullptr);

    StoreList *list() const { return m_list; }
    QLineEdit *nameField(const QUuid &id) const;
    QWidget *row(const QUuid &id) const;
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *changeFolderButton() const { return m_change; }
    QToolButton *makeDefaultButton() const { return m_makeDefault; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *footer() const { return m_footer; }
    QWidget *errorLine() const { return m_error; }

    void addFavorite();
    void changeFolder(const QUuid &id);
    void removeSelected();
    void remove(const QUuid &id);
    // The context menu of a favorite's row.
    QMenu *rowMenu(const QUuid &id, QWidget *parent);

    static QString abbreviatedPath(const QString &path);
    static bool isOnDrive(const QString &path);

private:
    void refresh();
    void rebuildRows();
    void updateButtons();
    std::optional<QUuid> singleSelection() const;

    AppModel &m_model;
    DestinationStore &m_store;
    SettingsWindow::FolderChooser m_chooseFolder;
    StoreList *m_list;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QToolButton *m_add;
    QToolButton *m_remove;
    QToolButton *m_change;
    QToolButton *m_makeDefault;
    QLabel *m_footer;
    QWidget *m_error;
};
