#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Defaults;

// Orvel's own crash reports, found in the folder the crash handler writes to, and the choice of the one to offer at
// the next start: only one newer than the newest already seen, each offered at most once whatever the answer, and none
// of those that were there before Orvel first looked.
namespace CrashReports {

struct File
{
    QString path;
    QDateTime date; // last modified, else created

    QString name() const;
    friend bool operator==(const File &, const File &) = default;
};

// "Orvel-…" or "Orvel_…" (case as written), ending in ".crash" or ".ips" (any case).
bool isOrvelReport(const QString &fileName);
// The reports now in `directory` (not its subfolders, no hidden files), in the order of the listing.
QList<File> liveFiles(const QString &directory);
// The newest report later than `lastSeen` (the first of equal ones); none without a last-seen date.
std::optional<File> newReport(const QList<File> &files, const std::optional<QDateTime> &lastSeen);
// The later of the newest report and `lastSeen`; the distant past when there is neither.
QDateTime newestDate(const QList<File> &files, const std::optional<QDateTime> &lastSeen);
// The start of year 1, UTC: "seen nothing yet, but looked".
QDateTime distantPast();

// One look at the folder: reads the last-seen date, stores the new one (before anything is shown) and returns the
// report to offer, if any, logging that it was found.
std::optional<File> takeNewReport(Defaults &defaults, const QString &directory);

} // namespace CrashReports
