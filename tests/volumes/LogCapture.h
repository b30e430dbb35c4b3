/*
 * Puts a Qt message handler in place for the life of one object and keeps the messages of a single
 * category for tests to compare. The handler is a plain function, so it finds the object through a
 * static pointer. Only one capture can therefore be in use at a time.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects the messages of one log category while it exists; messages may come from any thread.
class LogCapture
{
public:
    explicit LogCapture(const char *category = "app.orvel.ImportPrompt")
        : m_category(category)
    {
        // Set before the handler goes in, so that the first message already finds its capture.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // Lines at error (critical) level.
    QStringList errors() const
    {
        QMutexLocker lock(&m_mutex);
        return m_errors;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
        m_errors.clear();
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *capture = current();
        // Messages of other categories are dropped, not passed on to the previous handler.
        if (!capture || !context.category || qstrcmp(context.category, capture->m_category) != 0)
            return;
        QMutexLocker lock(&capture->m_mutex);
        capture->m_lines.append(message);
        if (type == QtCriticalMsg)
            capture->m_errors.append(message);
    }

    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
    QStringList m_errors;
};
