/*
 * Checks which crash report is offered at a start, first on lists of names and dates, then on real
 * files with a settings file that outlives each simulated start. Taking a report also stores the
 * newest date seen, and that stored date is what keeps a report from being offered again. Each
 * start therefore opens its own store on the same settings path, and the order of the blocks
 * matters.
 */
#include "app/support/CrashReports.h"
#include "stores/DefaultsStore.h"
#include "stores/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);

CrashReports::File report(const char *name, int minutes)
{
    return {QStringLiteral("/c/") + QString::fromLatin1(name), base.addSecs(minutes * 60)};
}

TEST(CrashReports, OnlyOrvelsOwnReportsCount)
{
    for (const char *name : {"Orvel-1.crash", "Orvel_2026.ips", "Orvel-x.CRASH", "Orvel-x.IPS"})
        EXPECT_TRUE(CrashReports::isOrvelReport(QString::fromLatin1(name))) << name;
    // The name's beginning is matched by case and needs a separator after it, so "Orvel.crash"
    // fails; the extension has to come last, though its case is free.
    for (const char *name : {"orvel-1.crash", "Other-1.crash", "Orvel-1.txt", "Orvel.crash", "Orvel-1.crash.txt"})
        EXPECT_FALSE(CrashReports::isOrvelReport(QString::fromLatin1(name))) << name;
}

TEST(CrashReports, TheNewestReportLaterThanTheLastSeenIsOfferedAndTheDateMovesPastIt)
{
    const QList<CrashReports::File> files{report("Orvel-a.crash", 1), report("Orvel-b.crash", 5),
                                          report("Orvel-c.crash", 5), report("Other-d.crash", 9)};
    // Never looked: nothing offered, the newest remembered.
    EXPECT_EQ(CrashReports::newReport(files, std::nullopt), std::nullopt);
    // 300 seconds is the five-minute report; the one at nine minutes has another program's name
    // and does not push the date on.
    EXPECT_EQ(CrashReports::newestDate(files, std::nullopt), base.addSecs(300));
    // Two newer ones: only the newest (the first of equal dates).
    EXPECT_EQ(CrashReports::newReport(files, base), report("Orvel-b.crash", 5));
    // Equal to the last seen: not offered.
    EXPECT_EQ(CrashReports::newReport(files, base.addSecs(300)), std::nullopt);
    // The date does not move back: the newest report is at 300 seconds, but 600 was already seen.
    EXPECT_EQ(CrashReports::newestDate(files, base.addSecs(600)), base.addSecs(600));
    // With no reports and no earlier look the result is still a date, so a first start has
    // something to store.
    EXPECT_EQ(CrashReports::newestDate({}, std::nullopt), CrashReports::distantPast());
    EXPECT_EQ(CrashReports::distantPast().date(), QDate(1, 1, 1));
}

struct Folder
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("crashes")); }

    // The assertions here end only this helper, not the test that called it. The crashes folder
    // comes into being with the first call.
    void add(const QString &name, const QDateTime &modified)
    {
        QDir().mkpath(path());
        QFile file(path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("crash");
        file.close();
        // Opened again without truncating, after the write is closed, so that writing the bytes
        // cannot replace the modification time set here.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

TEST(CrashReports, EachReportIsOfferedOnceAtTheNextStartAndOldOnesNever)
{
    Folder folder;
    QTemporaryDir config;
    const QString settings = config.filePath(QStringLiteral("Orvel.conf"));
    folder.add(QStringLiteral("Orvel-old1.crash"), base);
    folder.add(QStringLiteral("Orvel-old2.crash"), base.addSecs(60));
    folder.add(QStringLiteral("Orvel-sub.crash"), base.addSecs(60)); // replaced by a folder below
    QFile::remove(folder.path() + QStringLiteral("/Orvel-sub.crash"));
    // The helper makes only the crashes folder itself, so this one must exist before a file is
    // added inside it.
    QDir().mkpath(folder.path() + QStringLiteral("/sub"));
    folder.add(QStringLiteral("sub/Orvel-deep.crash"), base.addSecs(9999));
    folder.add(QStringLiteral("Other-1.crash"), base.addSecs(9999));

    {
        // First start ever: the reports already there are never offered, and the date is stored at once.
        DefaultsStore defaults(settings);
        EXPECT_EQ(CrashReports::takeNewReport(defaults, folder.path()), std::nullopt);
    }
    {
        DefaultsStore defaults(settings);
        // The newest report that counts is at 60 seconds. Had the nested file or the other
        // program's report counted, the stored date would be 9999 seconds on.
        EXPECT_EQ(defaults.object(QString::fromLatin1(SettingKeys::lastSeenCrashReport)).toDateTime(), base.addSecs(60));
        EXPECT_EQ(CrashReports::takeNewReport(defaults, folder.path()), std::nullopt);
    }
    folder.add(QStringLiteral("Orvel-new1.crash"), base.addSecs(120));
    folder.add(QStringLiteral("Orvel-new2.ips"), base.addSecs(180));
    {
        DefaultsStore defaults(settings);
        // Both new reports are later than the stored 60 seconds. The one at 180 is offered and
        // becomes the last seen, which passes over the one at 120 for good.
        const std::optional<CrashReports::File> offered = CrashReports::takeNewReport(defaults, folder.path());
        ASSERT_TRUE(offered);
        EXPECT_EQ(offered->name(), QStringLiteral("Orvel-new2.ips"));
    }
    {
        // Whatever the answer was: the next start offers nothing, not even the older one of the two.
        DefaultsStore defaults(settings);
        EXPECT_EQ(CrashReports::takeNewReport(defaults, folder.path()), std::nullopt);
    }
}

TEST(CrashReports, AFirstStartWithNoReportsOffersTheNextOneWhateverItsDate)
{
    Folder folder;
    QTemporaryDir config;
    const QString settings = config.filePath(QStringLiteral("Orvel.conf"));
    {
        DefaultsStore defaults(settings);
        // Nothing has been added yet, so the crashes folder does not even exist; that has to read
        // as no reports.
        EXPECT_EQ(CrashReports::takeNewReport(defaults, folder.path()), std::nullopt);
        EXPECT_EQ(defaults.object(QString::fromLatin1(SettingKeys::lastSeenCrashReport)).toDateTime(),
                  CrashReports::distantPast());
    }
    // Far older than the other dates used here, yet later than the stored year 1. Without that
    // stored date this would count as a first start again and offer nothing.
    folder.add(QStringLiteral("Orvel-1.crash"), QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC));
    DefaultsStore defaults(settings);
    const std::optional<CrashReports::File> offered = CrashReports::takeNewReport(defaults, folder.path());
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->name(), QStringLiteral("Orvel-1.crash"));
}

} // namespace
