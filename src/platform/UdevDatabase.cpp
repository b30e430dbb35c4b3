/*
 * Looks up a block device by number, or by a path resolved to its number, and parses the matching
 * record into a table of properties, left empty on failure.
 */
#include "platform/UdevDatabase.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace UdevDatabase {

QHash<QString, QString> blockProperties(unsigned major, unsigned minor, const QString &folder)
{
    QHash<QString, QString> properties;
    QFile file(folder + QStringLiteral("/b") + QString::number(major) + u':' + QString::number(minor));
    if (!file.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        // The first equals sign splits the line and later ones stay in the value: "E:ID_BUS=usb"
        // gives "ID_BUS" and "usb". A repeated key keeps its last value.
        properties.insert(QString::fromUtf8(line.mid(2, equals - 2)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return properties;
}

QHash<QString, QString> blockProperties(const QString &devicePath, const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return {};
    return blockProperties(major(st.st_rdev), minor(st.st_rdev), folder);
}

} // namespace UdevDatabase
