#pragma once

#include "stores/Defaults.h"

#include <QMap>
#include <QString>

#include <optional>

// The defaults database on disk: one file whose values keep their kinds across a restart. Plain INI would bring a
// stored Boolean back as the text "true" and an integer as "5"; this format streams each value with its type. The
// file is read once, at creation; every change rewrites it whole at once, atomically, so that a failed write leaves
// the previous file as it was. A file that could not be read is set aside under a new name before the first write.
// One store per file: two stores on the same file would overwrite each other's changes.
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
    // Why the last write failed, with the system's reason; empty after a successful one.
    const QString &lastError() const { return m_lastError; }

    QVariant object(const QString &key) const override;
    void setObject(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

    // The file's bytes for these values, and the values of such bytes (none when they are not in this format).
    static QByteArray encode(const QMap<QString, QVariant> &values);
    static std::optional<QMap<QString, QVariant>> decode(const QByteArray &bytes);

private:
    void write();

    QString m_path;
    QMap<QString, QVariant> m_values;
    bool m_readable = true;
    bool m_setAsideFirst = false;
    QString m_lastError;
};
