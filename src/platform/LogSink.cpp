/*
 * Turns Qt's log messages into one-line entries in a size-limited file and reads them back. Qt
 * calls the message handler, which finds the current sink through an atomic pointer and passes the
 * message to write(); that formats the entry first, then echoes, rotates and appends under the
 * mutex. recentLines() parses the same layout, a timestamp, a space, then the category, so a
 * change to one needs the matching change to the other.
 */
#include "platform/LogSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::atomic<LogSink *> installedSink{nullptr};

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogSink *sink = installedSink.load(std::memory_order_acquire);
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    if (sink) {
        sink->write(type, category, message, QDateTime::currentDateTimeUtc());
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
    // Aborting comes last so that the fatal message has been handed to the sink before the process
    // ends.
    if (type == QtFatalMsg)
        std::abort();
}

// One entry is one line: line breaks inside a message are written as "\n" so that reading back never splits an entry.
QString flattened(const QString &message)
{
    QString out = message;
    // Backslashes must be doubled first, or the ones added for line breaks would be doubled too. A
    // real line break becomes \n, while a typed backslash and n become \\n, so the two stay
    // distinct.
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\n', QStringLiteral("\\n"));
    out.replace(u'\r', QStringLiteral("\\r"));
    return out;
}

} // namespace

LogSink::LogSink(Options options) : m_options(std::move(options))
{
    QDir().mkpath(m_options.directory);
}

QString LogSink::defaultDirectory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored like an unset one; otherwise the folder would depend on
    // the working directory.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Orvel");
}

void LogSink::install(LogSink *sink)
{
    // The pointer is stored before the handler is set, so the handler finds the sink from its
    // first message. The release pairs with the handler's acquire load.
    installedSink.store(sink, std::memory_order_release);
    qInstallMessageHandler(sink ? handleMessage : nullptr);
}

QString LogSink::filePath() const
{
    return m_options.directory + QStringLiteral("/orvel.log");
}

QString LogSink::rotatedPath(int index) const
{
    return filePath() + u'.' + QString::number(index);
}

QString LogSink::levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("debug");
    case QtInfoMsg: return QStringLiteral("info");
    case QtWarningMsg: return QStringLiteral("warning");
    case QtCriticalMsg: return QStringLiteral("error");
    case QtFatalMsg: return QStringLiteral("fault");
    }
    return QStringLiteral("info");
}

void LogSink::rotateIfNeeded(qint64 incomingBytes)
{
    const qint64 size = QFileInfo(filePath()).size();
    // A missing or empty file has size 0 and is never rotated, so an entry larger than the limit
    // is still written whole. With a limit of 100 and 80 bytes present, 20 more fit and 21 rotate.
    if (size == 0 || size + incomingBytes <= m_options.maxFileBytes)
        return;
    // QFile::rename does not overwrite, so the oldest file goes first and the rest move up from
    // the highest index. With three kept: .3 is deleted, .2 becomes .3, .1 becomes .2, and the
    // live file becomes .1.
    QFile::remove(rotatedPath(m_options.rotatedFiles));
    for (int i = m_options.rotatedFiles - 1; i >= 1; --i)
        QFile::rename(rotatedPath(i), rotatedPath(i + 1));
    if (m_options.rotatedFiles >= 1)
        QFile::rename(filePath(), rotatedPath(1));
    else
        QFile::remove(filePath());
}

void LogSink::write(QtMsgType type, const QString &category, const QString &message, const QDateTime &when)
{
    const QString line = when.toUTC().toString(Qt::ISODateWithMs) + u' ' + category + u' ' + levelName(type)
                         + QStringLiteral(": ") + flattened(message) + u'\n';
    const QByteArray bytes = line.toUtf8();

    QMutexLocker lock(&m_mutex);
    if (m_options.echoToStderr)
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    rotateIfNeeded(bytes.size());
    // Opening by name for each entry makes the first write after a rotation create a fresh file.
    QFile file(filePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

QStringList LogSink::recentLines(const QDateTime &since, const QString &categoryPrefix) const
{
    QStringList paths;
    // The highest index is the oldest file, so this order returns entries oldest first.
    for (int i = m_options.rotatedFiles; i >= 1; --i)
        paths << rotatedPath(i);
    paths << filePath();

    // Only opening the files and noting their sizes holds the lock: every thread that logs waits for it. An open file
    // keeps its lines through a rotation that renames or removes it meanwhile, and reading stops at the size noted,
    // so a line being written as it is read is never taken half-written.
    struct Snapshot
    {
        std::unique_ptr<QFile> file;
        qint64 size = 0;
    };
    std::vector<Snapshot> snapshots;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &path : paths) {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::ReadOnly))
                continue;
            const qint64 size = file->size();
            snapshots.push_back({std::move(file), size});
        }
    }

    const QDateTime sinceUtc = since.toUTC();
    QStringList lines;
    for (const Snapshot &snapshot : snapshots) {
        QFile &file = *snapshot.file;
        while (file.pos() < snapshot.size) {
            const QByteArray raw = file.readLine();
            // An incomplete entry ends the reading of this file only; the next snapshot is still
            // read.
            if (raw.isEmpty() || !raw.endsWith('\n') || file.pos() > snapshot.size)
                break;
            const QString line = QString::fromUtf8(raw).chopped(1);
            const qsizetype firstSpace = line.indexOf(u' ');
            if (firstSpace <= 0)
                continue;
            const QDateTime stamp = QDateTime::fromString(line.left(firstSpace), Qt::ISODateWithMs);
            if (!stamp.isValid() || stamp < sinceUtc)
                continue;
            // The category starts right after the first space, so the prefix "app.orvel" matches
            // "app.orvel.App" and "app.orvel.ImportPrompt" alike.
            if (!QStringView(line).mid(firstSpace + 1).startsWith(categoryPrefix))
                continue;
            lines << line;
        }
    }
    return lines;
}
