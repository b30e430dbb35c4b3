#pragma once

#include "platform/DeviceWork.h"
#include "stores/FavoriteDestination.h"
#include "ui/settings/FolderDialog.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QWidget>

class AppSettings;
class DestinationController;
class DestinationStore;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class StoreList;

// The Destinations pane: the favorite destination folders in the user's order, each with its name edited in place,
// its folder, whether that folder is connected and which one is the default. Every change goes to the store at once;
// pointing the favorite in use at another folder moves the current destination with it. Whether a favorite's folder
// is there is asked on threads of its own, so that a network folder that stopped answering never holds up the pane:
// its row says nothing about it until the answer comes.
class DestinationsSettingsView : public QWidget
{
    Q_OBJECT

public:
    // The favorite in use moves through `destination`, as picking it in the Destination stage would.
    DestinationsSettingsView(AppSettings &settings, DestinationStore &store, DestinationController &destination,
                             FolderDialog::Chooser chooseFolder, QWidget *parent = nullptr);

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

    // Folders whose check has not answered yet.
    int pendingChecks() const { return int(m_checking.size()); }

    static QString abbreviatedPath(const QString &path);
    static bool isOnDrive(const QString &path);

private:
    void refresh();
    void rebuildRows();
    void updateButtons();
    std::optional<QUuid> singleSelection() const;
    // Asks again whether each favorite's folder is there; one whose check is still running is asked once more when
    // it answers.
    void checkFolders();
    void checkFolder(const QString &path);
    void showConnection(const FavoriteDestination &favorite);

    AppSettings &m_settings;
    DestinationStore &m_store;
    DestinationController &m_destination;
    FolderDialog::Chooser m_chooseFolder;
    StoreList *m_list;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QToolButton *m_add;
    QToolButton *m_remove;
    QToolButton *m_change;
    QToolButton *m_makeDefault;
    QLabel *m_footer;
    QWidget *m_error;
    QHash<QString, bool> m_connected; // the last answer per folder
    QSet<QString> m_checking;
    QSet<QString> m_askAgain; // asked while its answer was on its way
    // Last: its answers reach the pane only while everything above exists. Nothing waits for a check at the end.
    DeviceWork m_checks{{QStringLiteral("favorite folders"), 4, 0}};
};
