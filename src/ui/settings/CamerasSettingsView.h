#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class CameraStore;
class ListBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class StoreList;

// The Cameras pane: the cameras with their names and short codes, edited in place. Every keystroke goes to the store,
// which saves its file; the pane keeps no copy of a camera.
class CamerasSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit CamerasSettingsView(CameraStore &cameras, QWidget *parent = nullptr);

    StoreList *list() const { return m_list; }
    QLineEdit *nameField(const QUuid &id) const;
    QLineEdit *codeField(const QUuid &id) const;
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *footer() const { return m_footer; }
    QWidget *errorLine() const { return m_error; }

    void addCamera();
    void removeSelected();

private:
    void refresh();
    void rebuildRows();

    CameraStore &m_cameras;
    StoreList *m_list;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QToolButton *m_add;
    QToolButton *m_remove;
    QLabel *m_footer;
    QWidget *m_error;
};
