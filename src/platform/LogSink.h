#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Where the program's log lines go: a size-rotated file in the user's state folder, and stderr. Lines keep their
// category, level and time, one entry per line, so the newest ones can be read back for a bug report.
class LogSink
{
public:
    struct Options
    {
        QString directory;                  // the folder holding orvel.log and its rotated predecessors
        qint64 maxFileBytes = 2 * 1024 * 1024;
        int rotatedFiles = 3;               // orvel.log.1 … orvel.log.N
        bool echoToStderr = true;
    };

    explicit LogSink(Options options);

    // ~/.local/state/Orvel (XDG_STATE_HOME honoured).
    static QString defaultDirectory();

    // Routes Qt's messages to this sink until another one is installed or nullptr is passed. The sink must outlive
    // its installation.
    static void install(LogSink *sink);

    QString filePath() const;

    // Thread-safe.
    void write(QtMsgType type, const QString &category, const QString &message, const QDateTime &when);

    // Lines written at or after `since` whose category starts with `categoryPrefix`, oldest first, across rotated
    // files.
    QStringList recentLines(const QDateTime &since, const QString &categoryPrefix) const;

    static QString levelName(QtMsgType type);

private:
    void rotateIfNeeded(qint64 incomingBytes);
    QString rotatedPath(int index) const;

    Options m_options;
    mutable QMutex m_mutex;
};
