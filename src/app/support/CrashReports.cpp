/*
 * Finds crash reports and picks the one to offer, with a single stored date as its whole memory.
 * `takeNewReport` lists the folder, compares the files with that date and moves it forward; the
 * functions it calls for the choice work on plain values. On a first look nothing is offered, but
 * a date is stored, so later reports count as new.
 */
#include "app/support/CrashReports.h"

#include "platform/Log.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

#include <QDir>
#include <QFileInfo>

namespace CrashReports {

QString File::name() const
{
    return QFileInfo(path).fileName();
}

bool isOrvelReport(const QString &fileName)
{
    // Only the ending is compared in lower case: "Orvel-1.CRASH" passes, "orvel-1.crash" does not.
    const QString lower = fileName.toLower();
    return (lower.endsWith(QStringLiteral(".ips")) || lower.endsWith(QStringLiteral(".crash")))
           && (fileName.startsWith(QStringLiteral("Orvel-")) || fileName.startsWith(QStringLiteral("Orvel_")));
}

QList<File> liveFiles(const QString &directory)
{
    QList<File> files;
    const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (!isOrvelReport(entry.fileName()))
            continue;
        QDateTime date = entry.lastModified();
        if (!date.isValid())
            date = entry.birthTime();
        // A file without any date cannot be ordered against the last-seen one, so it is left out.
        if (!date.isValid())
            continue;
        files.append(File{entry.filePath(), date.toUTC()});
    }
    return files;
}

std::optional<File> newReport(const QList<File> &files, const std::optional<QDateTime> &lastSeen)
{
    if (!lastSeen)
        return std::nullopt;
    std::optional<File> newest;
    for (const File &file : files) {
        // A date equal to the last-seen one counts as seen, because the stored date is usually
        // that of the newest report itself.
        if (!isOrvelReport(file.name()) || file.date <= *lastSeen)
            continue;
        if (!newest || file.date > newest->date)
            newest = file;
    }
    return newest;
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime newestDate(const QList<File> &files, const std::optional<QDateTime> &lastSeen)
{
    std::optional<QDateTime> newest;
    for (const File &file : files) {
        if (isOrvelReport(file.name()) && (!newest || file.date > *newest))
            newest = file.date;
    }
    // Keeps the stored date from going back when reports are deleted: files up to 12:00 with 14:00
    // stored give 14:00.
    if (newest && lastSeen)
        return *newest > *lastSeen ? *newest : *lastSeen;
    if (newest)
        return *newest;
    if (lastSeen)
        return *lastSeen;
    return distantPast();
}

std::optional<File> takeNewReport(Defaults &defaults, const QString &directory)
{
    const QList<File> files = liveFiles(directory);
    const QString key = QString::fromLatin1(SettingKeys::lastSeenCrashReport);
    const QVariant stored = defaults.object(key);
    std::optional<QDateTime> lastSeen;
    // The type is checked first because `toDateTime` would also convert text. Anything but a valid
    // date is treated as a first look.
    if (stored.metaType().id() == QMetaType::QDateTime && stored.toDateTime().isValid())
        lastSeen = stored.toDateTime();

    const std::optional<File> report = newReport(files, lastSeen);
    // Stored whether or not a report was found. With 9:00 stored and reports from 10:00 and 11:00,
    // the later one is offered, 11:00 is stored, and the earlier one is passed over for good.
    defaults.setObject(key, newestDate(files, lastSeen));
    if (report)
        qCInfo(Log::app, "Found a new crash report from %s",
               qUtf8Printable(report->date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"))));
    return report;
}

} // namespace CrashReports
