/*
 * Switches opening at login on and off by writing or removing an autostart entry. The file itself
 * is the truth: after each change, and on refresh, the status is read back from disk and signalled
 * only if it differs. An instance that is not live leaves the disk alone and just keeps the status
 * it was given.
 */
#include "app/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

LoginItem::LoginItem(bool isLive, QString executable, QString autostartFolder, QObject *parent)
    : QObject(parent),
      m_isLive(isLive),
      m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable)),
      m_folder(autostartFolder.isEmpty() ? defaultAutostartFolder() : std::move(autostartFolder))
{
    // Set directly rather than through setStatus(), as nobody can be connected to the signal yet.
    if (m_isLive)
        m_status = readStatus();
}

QString LoginItem::defaultAutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification says to ignore relative paths, so one is treated like an
    // unset variable.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString LoginItem::filePath() const
{
    return m_folder + u'/' + QString::fromLatin1(fileName);
}

QString LoginItem::execArgument(const QString &argument)
{
    // Inside double quotes the Exec syntax reserves ", `, $ and \; the value as a whole is a string in which \ is
    // escaped once more, and % introduces field codes.
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // Must follow the quoting above, so that the backslashes added there are doubled too. The path
    // /a$b is "/a\$b" by now and becomes "/a\\$b"; one backslash in a path ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

QByteArray LoginItem::desktopEntry(const QString &executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Orvel\n"
                                        "Comment=Offloads camera cards safely\n"
                                        "Exec=%1 --autostart\n"
                                        "Icon=orvel\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(executable));
    return text.toUtf8();
}

LoginItem::Status LoginItem::readStatus() const
{
    QFile file(filePath());
    // An entry that is missing or cannot be read counts as off.
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    // An entry the user switched off in the desktop's start-up settings is not ours to count as on.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false")
            return Status::notRegistered;
    }
    return Status::enabled;
}

void LoginItem::set(bool on)
{
    if (!m_isLive) {
        setStatus(on ? Status::enabled : Status::notRegistered);
        return;
    }
    // Cleared first, so an earlier failure does not outlive an attempt that succeeds.
    setLastError({});
    if (on) {
        QSaveFile file(filePath());
        // The order matters: the folder must exist before the file can be opened in it, and the
        // first failure stops the chain. QSaveFile replaces the entry only on commit, so a failed
        // write leaves the old one whole. A successful one replaces the entire file, including a
        // Hidden=true line.
        const bool written = QDir().mkpath(m_folder) && file.open(QIODevice::WriteOnly)
                             && file.write(desktopEntry(m_executable)) >= 0 && file.commit();
        if (!written)
            setLastError(file.errorString());
    } else {
        QFile file(filePath());
        // No entry to remove already means off, so that is not an error.
        if (file.exists() && !file.remove())
            setLastError(file.errorString());
    }
    // Reads the disk instead of assuming the wish came true: if removing fails, the status stays
    // enabled next to the error.
    setStatus(readStatus());
}

void LoginItem::refresh()
{
    // With no file behind it, an instance that is not live would lose its remembered status here.
    if (m_isLive)
        setStatus(readStatus());
}

void LoginItem::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void LoginItem::setLastError(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    Q_EMIT lastErrorChanged();
}
