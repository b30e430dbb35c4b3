/*
 * Brings an earlier product's data across in two passes: files first, then settings, with a flag
 * in the defaults database set last. Files pass through a temporary name inside the destination,
 * so a store finds an item there complete or not at all. Settings are read into a plain map and
 * filtered key by key on their way into the database. A failure is logged per item and doesn't
 * stop the rest. Stores must not read before runOnce() returns, as their files may still be
 * arriving.
 */
#include "stores/LegacyMigration.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "stores/DefaultsStore.h"
#include "stores/StoreFile.h"
#include "stores/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LegacyMigration {

namespace {

// Matched as case-sensitive beginnings in copySettings(): "NSWindow Frame main" is left behind,
// while "nsList" would be taken.
const QStringList skippedPrefixes{QStringLiteral("NS"), QStringLiteral("Apple"), QStringLiteral("com.apple."),
                                  QStringLiteral("PimbrookDemo"), QStringLiteral("OrvelDemo")};

bool lessByName(const QString &a, const QString &b)
{
    return Text::lessByCodePoint(Text::normalized(a), Text::normalized(b));
}

// Copies a file, a symbolic link (as a link) or a folder with everything in it, hidden items included. A file's bytes
// are written whole and flushed, each write checked: a copy that only looks complete would later be read as a
// damaged store or ledger. Nothing, or the reason it failed.
std::optional<QString> copyItem(const QString &from, const QString &to)
{
    const QFileInfo info(from);
    // This has to come first: isDir() follows links, so a link to a folder would otherwise be
    // copied as that folder with its contents.
    if (info.isSymLink()) {
        if (QFile::link(info.symLinkTarget(), to))
            return std::nullopt;
        return QStringLiteral("The link “%1” couldn’t be copied.").arg(info.fileName());
    }
    if (!info.isDir()) {
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly))
            return source.errorString();
        // readAll() can't report a failure itself and returns what it got so far, hence the
        // separate error check before the bytes are trusted.
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            return source.errorString();
        const Expected<void> written = AtomicFile::write(to, bytes);
        return written ? std::nullopt : std::optional<QString>(written.error());
    }
    // mkdir() fails on an existing name, so two folders are never merged here.
    if (::mkdir(QFile::encodeName(to).constData(), 0777) != 0)
        return QStringLiteral("The folder “%1” couldn’t be created (%2).")
            .arg(QFileInfo(to).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    // System is what makes QDir list broken links too; without it they would silently be missing
    // from the copy.
    const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (auto failure = copyItem(from + u'/' + name, to + u'/' + name))
            return failure;
    }
    return std::nullopt;
}

// Makes the new names durable before the flag that says the migration is done can be.
void flushFolder(const QString &folder)
{
    // Renames become durable only once the folder itself is synced, and that needs a descriptor of
    // the folder. This is best effort: when it can't be opened, the copies still stand.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QStringList copyFiles(const QString &source, const QString &destination)
{
    const QDir folder(source);
    if (!QFileInfo(source).isDir() || !folder.isReadable())
        return {};
    QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Unsorted);
    // Returning before mkpath() keeps an empty source from creating the destination folder.
    if (names.isEmpty())
        return {};
    QDir().mkpath(destination);
    // Sorted here because the listing was asked for unsorted. Names that compare equal once
    // normalized keep their listing order.
    std::stable_sort(names.begin(), names.end(), lessByName);
    QStringList copied;
    for (const QString &name : std::as_const(names)) {
        const QString target = destination + u'/' + name;
        if (name == QLatin1String(".DS_Store") || QFileInfo::exists(target))
            continue;
        // Being in the destination folder, the temporary item can take its final name by a rename
        // within one directory. An item "a.json" waits as ".a.json.migrating-" followed by 32 hex
        // digits, fresh for each attempt, so leftovers of an interrupted run can't collide with
        // it.
        const QString temporary = destination + QStringLiteral("/.") + name + QStringLiteral(".migrating-")
            + QUuid::createUuid().toString(QUuid::Id128);
        std::optional<QString> failure = copyItem(source + u'/' + name, temporary);
        if (!failure) {
            const Expected<void> moved = AtomicFile::moveWithoutReplacing(temporary, target);
            if (moved) {
                copied.append(name);
                continue;
            }
            // Both a failed copy and a failed rename end up below, where the temporary item is
            // removed before the loop goes on to the next name.
            failure = moved.error();
        }
        qCWarning(Log::app) << "Couldn't take over" << name << "from the earlier product:" << *failure;
        // A half copy would later be read as a damaged store or ledger: nothing of it stays.
        const QFileInfo left(temporary);
        // isDir() is also true for a link to a folder, and removeRecursively() through such a link
        // would empty the folder it points to. Links are therefore removed as files.
        if (left.isDir() && !left.isSymLink())
            QDir(temporary).removeRecursively();
        else
            QFile::remove(temporary);
    }
    if (!copied.isEmpty())
        flushFolder(destination);
    return copied;
}

QVariantMap readLegacySettings(const QString &domain)
{
    const QString path = DefaultsStore::filePathFor(domain);
    if (!QFileInfo(path).isFile())
        return {};
    QVariantMap values;
    DefaultsStore typed(path);
    if (typed.readable()) {
        for (const QString &key : typed.keys())
            values.insert(key, typed.object(key));
        return values;
    }
    // A plain INI file brings its values back as texts; they are passed on as they are.
    QSettings ini(path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys())
        values.insert(key, ini.value(key));
    return values;
}

QStringList copySettings(const QVariantMap &settings, Defaults &into)
{
    QStringList keys = settings.keys();
    // The map is ordered by UTF-16 units, which differs from code-point order beyond U+FFFF:
    // U+1F600 begins with the unit D83D and so comes before U+FF5E there, but after it here.
    std::stable_sort(keys.begin(), keys.end(), lessByName);
    QStringList written;
    for (const QString &key : std::as_const(keys)) {
        if (key == QLatin1String(SettingKeys::migratedFromEarlierProduct))
            continue;
        if (std::any_of(skippedPrefixes.cbegin(), skippedPrefixes.cend(),
                        [&](const QString &prefix) { return key.startsWith(prefix); }))
            continue;
        // A value already in the database wins, which also makes a repeated run harmless to
        // settings changed since.
        if (into.contains(key))
            continue;
        into.setObject(key, settings.value(key));
        written.append(key);
    }
    return written;
}

void runOnce(Defaults &defaults)
{
    const QString flag = QString::fromLatin1(SettingKeys::migratedFromEarlierProduct);
    if (defaults.boolValue(flag))
        return;
    const QString product = QString::fromLatin1(legacyProduct);
    copyFiles(StoreFile::supportFolderOf(product), StoreFile::applicationSupportFolder());
    copySettings(readLegacySettings(product), defaults);
    // Set last, so a run cut short starts again at the next launch and skips the items and keys
    // that already arrived. Once it is set, items that failed are not tried again.
    defaults.setBool(flag, true);
}

} // namespace LegacyMigration
