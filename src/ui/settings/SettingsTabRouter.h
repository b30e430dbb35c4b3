#pragma once

#include "ui/settings/SettingsTab.h"

#include <QObject>

class Defaults;

// The selected pane of the settings window, kept in the defaults database. The defaults database tells
// nobody about a change, so every writer of the key goes through the one router of the application, and an open
// settings window follows its signal. Main thread only.
class SettingsTabRouter : public QObject
{
    Q_OBJECT

public:
    // Without a database the selection lives only in the router.
    explicit SettingsTabRouter(Defaults *defaults, QObject *parent = nullptr);

    // The stored pane; General when nothing is stored or the stored text names no pane (the text is left as it is).
    SettingsTab current() const;
    // Stores the pane's raw value and tells the open window.
    void select(SettingsTab tab);

Q_SIGNALS:
    void currentChanged(SettingsTab tab);

private:
    Defaults *m_defaults;
    QString m_memory;
};
