#pragma once

#include "stores/Defaults.h"

#include <QSettings>

// The defaults database on disk: one QSettings file whose values keep their kinds across a restart. Plain INI would
// bring a stored Boolean back as the text "true" and an integer as "5"; this format streams each value with its type.
// Every change is written to the file at once.
class DefaultsStore final : public Defaults
{
public:
    explicit DefaultsStore(const QString &filePath);

    // ~/.config/Orvel/Orvel.conf (XDG_CONFIG_HOME honoured).
    static QString standardFilePath();
    // The same file for another product, for reading an earlier product's settings.
    static QString filePathFor(const QString &product);

    QString filePath() const { return m_settings.fileName(); }
    // False when the file exists but is not in this format or could not be read.
    bool readable() const { return m_settings.status() != QSettings::FormatError; }

    QVariant object(const QString &key) const override;
    void setObject(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

    // The QSettings format registered for typed files.
    static QSettings::Format typedFormat();

private:
    void write();

    mutable QSettings m_settings;
};
