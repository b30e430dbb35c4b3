#include "stores/LegacyMigration.h"

#include "platform/Text.h"
#include "stores/DefaultsStore.h"
#include "stores/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <stdio.h>

namespace LegacyMigration {

namespace {

const QStringList skippedPrefixes{QStringLiteral("NS"), QStringLiteral("Apple"), QStringLiteral("com.apple."),
                                  QStringLiteral("PimbrookDemo"), QStringLiteral("OrvelDemo")};

bool lessByName(const QString &a, const QString &b)
{
    return Text::lessByCodePoint(Text::normalized(a), Text::normalized(b));
}

// Copies a file, a symbolic link (as a link) or a folder with everything in it, hidden items included.
bool copyItem(const QString &from, const QString &to)
{
    const QFileInfo info(from);
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), to);
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(names.cbegin(), names.cend(),
                       [&](const QString &name) { return copyItem(from + u'/' + name, to + u'/' + name); });
}

bool moveWithoutReplacing(const QString &from, const QString &to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                       RENAME_NOREPLACE)
        == 0;
}

} // namespace

QStringList copyFiles(const QString &source, const QString &destination)
{
    const QDir folder(source);
    if (!QFileInfo(source).isDir() || !folder.isReadable())
        return {};
    QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Unsorted);
    if (names.isEmpty())
        return {};
    QDir().mkpath(destination);
    std::stable_sort(names.begin(), names.end(), lessByName);
    QStringList copied;
    for (const QString &name : std::as_const(names)) {
        const QString target = destination + u'/' + name;
        if (name == QLatin1String(".DS_Store") || QFileInfo::exists(target))
            continue;
        const QString temporary = destination + QStringLiteral("/.") + name + QStringLiteral(".migrating-")
            + QUuid::createUuid().toString(QUuid::Id128);
        if (copyItem(source + u'/' + name, temporary) && moveWithoutReplacing(temporary, target)) {
            copied.append(name);
            continue;
        }
        // A half copy would later be read as a damaged store or ledger: nothing of it stays.
        const QFileInfo left(temporary);
        if (left.isDir() && !left.isSymLink())
            QDir(temporary).removeRecursively();
        else
            QFile::remove(temporary);
    }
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
    std::stable_sort(keys.begin(), keys.end(), lessByName);
    QStringList written;
    for (const QString &key : std::as_const(keys)) {
        if (key == QLatin1String(migratedFlag))
            continue;
        if (std::any_of(skippedPrefixes.cbegin(), skippedPrefixes.cend(),
                        [&](const QString &prefix) { return key.startsWith(prefix); }))
            continue;
        if (into.contains(key))
            continue;
        into.setObject(key, settings.value(key));
        written.append(key);
    }
    return written;
}

void runOnce(Defaults &defaults)
{
    const QString flag = QString::fromLatin1(migratedFlag);
    if (defaults.boolValue(flag))
        return;
    const QString product = QString::fromLatin1(legacyProduct);
    copyFiles(StoreFile::supportFolderOf(product), StoreFile::applicationSupportFolder());
    copySettings(readLegacySettings(product), defaults);
    defaults.setBool(flag, true);
}

} // namespace LegacyMigration
