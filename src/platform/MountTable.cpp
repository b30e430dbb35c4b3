/*
 * Turns mountinfo text into entries and finds the entry that holds a path. Each line is taken
 * whole or dropped, and the entries keep the order of the text, which entryFor relies on to prefer
 * later mounts. Nothing is cached: a lookup without a list reads the table again.
 */
#include "platform/MountTable.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace MountTable {

QString decodeEscapes(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // The bound leaves room for three digits after the backslash. "\040" becomes 4 * 8 = 32, a
        // space; a backslash without three octal digits after it is kept as it stands.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                bytes.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    // Decoded only once all bytes are gathered, because an escape stands for one byte and a UTF-8
    // character may need several.
    return QString::fromUtf8(bytes);
}

namespace {

std::optional<MountEntry> parseLine(const QByteArray &line)
{
    // Splitting has to come before decoding: a space inside a path is still "\040" here and so
    // cannot break a field in two.
    const QList<QByteArray> fields = line.split(' ');
    // id parent major:minor root mountpoint options [optional…] - fstype source superoptions
    const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"), 6);
    // The number of optional fields varies, so the places after "-" are counted from it. Without
    // optional fields it sits at 6, and three fields must follow: 10 in all.
    if (fields.size() < 10 || separator < 6 || fields.size() < separator + 4)
        return std::nullopt;
    MountEntry entry;
    bool okId = false, okParent = false, okMajor = false, okMinor = false;
    entry.mountId = fields[0].toInt(&okId);
    entry.parentId = fields[1].toInt(&okParent);
    const QList<QByteArray> device = fields[2].split(':');
    if (device.size() != 2)
        return std::nullopt;
    entry.major = device[0].toUInt(&okMajor);
    entry.minor = device[1].toUInt(&okMinor);
    if (!okId || !okParent || !okMajor || !okMinor)
        return std::nullopt;
    entry.root = decodeEscapes(fields[3]);
    entry.mountPoint = decodeEscapes(fields[4]);
    entry.mountOptions = QString::fromUtf8(fields[5]);
    entry.fsType = decodeEscapes(fields[separator + 1]);
    entry.source = decodeEscapes(fields[separator + 2]);
    entry.superOptions = decodeEscapes(fields[separator + 3]);
    return entry;
}

bool isBeneath(const QString &path, const QString &mountPoint)
{
    // With the "/" added below, "/media/card2" is not taken to lie beneath "/media/card".
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(u'/');
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

QList<MountEntry> parse(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (auto entry = parseLine(line))
            entries.append(*entry);
    }
    return entries;
}

QList<MountEntry> read(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    // A proc file reports no size: read until the end.
    return parse(input.readAll());
}

QList<MountEntry> current()
{
    return read();
}

std::optional<MountEntry> entryFor(const QString &path, const QList<MountEntry> &entries)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return std::nullopt;
    // Later lines are mounted on top of earlier ones, so the last match is the one in use.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->major == major(st.st_dev) && it->minor == minor(st.st_dev))
            return *it;
    }
    // Some file systems (btrfs subvolumes) report another device than the table: fall back to the path itself.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    std::optional<MountEntry> best;
    for (const MountEntry &entry : entries) {
        // The longest mount point wins; `>=` lets a later entry at the same place replace an
        // earlier one.
        if (isBeneath(canonical, entry.mountPoint) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = entry;
    }
    return best;
}

std::optional<MountEntry> entryFor(const QString &path)
{
    return entryFor(path, read());
}

} // namespace MountTable
