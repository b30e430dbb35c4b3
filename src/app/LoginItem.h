#pragma once

#include <QObject>
#include <QString>

// Opening Orvel at login: an XDG autostart entry, "orvel.desktop" in $XDG_CONFIG_HOME/autostart, whose Exec line
// starts this executable with --autostart. Not live (tests), it only remembers the wish. Main thread only.
class LoginItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    enum class Status { notRegistered, enabled };
    Q_ENUM(Status)

    // `executable` defaults to this program; `autostartFolder` to $XDG_CONFIG_HOME/autostart (~/.config/autostart).
    explicit LoginItem(bool isLive, QString executable = {}, QString autostartFolder = {}, QObject *parent = nullptr);

    static QString defaultAutostartFolder();
    static constexpr char fileName[] = "orvel.desktop";

    Status status() const { return m_status; }
    QString lastError() const { return m_lastError; } // empty: the last attempt succeeded, or none was made
    bool isLive() const { return m_isLive; }
    bool isOn() const { return m_status == Status::enabled; }
    QString filePath() const;

    void set(bool on);
    // Reads the entry again: the user may have changed it in the desktop's start-up settings since.
    void refresh();

    // The autostart entry's text for `executable`.
    static QByteArray desktopEntry(const QString &executable);
    // One argument of an Exec line: quoted, with the characters the desktop-entry format reserves escaped.
    static QString execArgument(const QString &argument);

Q_SIGNALS:
    void statusChanged();
    void lastErrorChanged();

private:
    Status readStatus() const;
    void setStatus(Status status);
    void setLastError(const QString &text);

    const bool m_isLive;
    const QString m_executable;
    const QString m_folder;
    Status m_status = Status::notRegistered;
    QString m_lastError;
};
