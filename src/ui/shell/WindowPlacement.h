#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class Defaults;
class QWidget;

// Keeps a window where the user left it: its size, its place and whether it was maximised, under `key` in the
// defaults database. restore() puts the last place back before the window is first shown; a place on a screen that
// is gone, or off every screen, is brought onto one. The place is saved a moment after the user stops moving or
// resizing the window, and when it is hidden (closed, or every window hidden at quit). The database writes on a
// thread of its own, so saving never waits for the disk. Main thread only.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    // Without a database nothing is remembered.
    WindowPlacement(QWidget &window, Defaults *defaults, QString key, QObject *parent = nullptr);

    // True when a saved place was put back.
    bool restore();
    // Saves the window's place now, unless it is the one saved last.
    void save();

    // How long after the last move or resize the place is saved.
    static constexpr int settleMsecs = 400;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    Defaults *m_defaults;
    const QString m_key;
    QTimer m_settle;
    QByteArray m_saved;
};
