#pragma once

#include "platform/CoalescingWriter.h"
#include "stores/Defaults.h"

#include <QMap>
#include <QString>

#include <mutex>
#include <optional>

// The defaults database on disk: one file whose values keep their kinds across a restart. Plain INI would bring a
// stored Boolean back as the text "true" and an integer as "5"; this format streams each value with its type. The
// file is read once, at creation; every change rewrites it whole, atomically, so that a failed write leaves the
// previous file as it was. The writes happen on a thread of the store's own: settings change on the main thread, at
// moments like the start of an offload when a synced write can wait tens of milliseconds behind the copies' data. A
// burst of changes is written once; the store's destruction waits for the last. A file that could not be read is set
// aside under a new name before the first write. One store per file: two stores on the same file would overwrite each
// other's changes.
class DefaultsStore final : public Defaults
{
public:
    explicit DefaultsStore(const QString &filePath);

    // ~/.config/Orvel/Orvel.conf (XDG_CONFIG_HOME honoured).
    static QString standardFilePath();
    // The same file for another product, for reading an earlier product's settings.
    static QString filePathFor(const QString &product);

    QString filePath() const { return m_path; }
    // False when the file exists but is not in this format or could not be read.
    bool readable() const { return m_readable; }
    // Why the last finished write failed, with the system's reason; empty after a successful one.
    QString lastError() const;
    // Waits until every change made before the call is on disk or its write has failed.
    void flush();
    // The same, until `deadline` at most; false when a write was still under way then.
    [[nodiscard]] bool waitForWrites(QDeadlineTimer deadline);

    QVariant object(const QString &key) const override;
    void setObject(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

    // The file's bytes for these values, and the values of such bytes (none when they are not in this format).
    static QByteArray encode(const QMap<QString, QVariant> &values);
    static std::optional<QMap<QString, QVariant>> decode(const QByteArray &bytes);

private:
    void write();
    // On the writer's thread.
    void save(const QByteArray &bytes);

    const QString m_path;
    QMap<QString, QVariant> m_values;
    bool m_readable = true;
    bool m_setAsideFirst = false; // the writer's, once the store is made
    mutable std::mutex m_errorMutex;
    QString m_lastError;
    CoalescingWriter m_writer; // last: its thread stops before the rest goes
};
