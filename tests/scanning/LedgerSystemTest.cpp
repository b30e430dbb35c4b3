#include "scanning/CopyJournal.h"
#include "scanning/Ledger.h"
#include "scanning/LedgerWriter.h"

#include "QtPrinters.h"
#include "support/DamagingFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDateTime march14 = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);

// Two thousand entries of two cards, some with their copy's place, so that the file spans many pages.
QList<LedgerEntry> manyEntries()
{
    QList<LedgerEntry> entries;
    for (int i = 1; i <= 2000; ++i) {
        const QString card = i <= 1200 ? QStringLiteral("CARD") : QStringLiteral("OTHER");
        const QString name = QStringLiteral("DCIM/100CANON/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0'));
        LedgerEntry entry{card + u'|' + name + QStringLiteral("|25000000|1741944413"),
                          card,
                          name,
                          QStringLiteral("/srv/Footage/") + name,
                          25000000,
                          QString(64, u'c'),
                          march14.addSecs(i)};
        if (i % 3 == 0) {
            entry.copyModifiedMsecs = 1741944413000 + i;
            entry.copyFileSystem = QStringLiteral("uuid:1234-ABCD");
            entry.copyPathInFileSystem = QStringLiteral("/Footage/") + name;
        }
        entries.append(entry);
    }
    return entries;
}

// How many entries end, closing brace included, before `offset` in the file the writer makes of `entries`. The writer
// is compact, so the file of the first n entries is the whole file up to the end of the nth, and its closing bracket.
qsizetype wholeBefore(const QList<LedgerEntry> &entries, qsizetype offset)
{
    qsizetype whole = 0;
    qsizetype beyond = entries.size() + 1;
    while (beyond - whole > 1) {
        const qsizetype n = (whole + beyond) / 2;
        (LedgerWriter::encode(entries.first(n)).size() - 1 <= offset ? whole : beyond) = n;
    }
    return whole;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Runs `body` in a child process of its own and says how that ended: a load that crashes fails the test rather than
// ending every test of the program. The child's failed expectations are printed as they happen, and make it exit
// with 1.
QString inChild(const std::function<void()> &body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("not started: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (child == 0) {
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return QStringLiteral("lost: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    if (WIFSIGNALED(status))
        return QStringLiteral("killed by ") + QString::fromLocal8Bit(::strsignal(WTERMSIG(status)));
    return QStringLiteral("exited with ") + QString::number(WEXITSTATUS(status));
}

QString readingOf(bool directIo)
{
    return directIo ? QStringLiteral("without the kernel's cache (direct I/O)") : QStringLiteral("through the page cache");
}

const QString thisSecond = QStringLiteral("2025-03-14T09-26-53Z");

} // namespace

// A ledger on a disk that can no longer read one of its sectors, as every start finds it: Orvel starts rather than
// crashing on the read, keeps every copy recorded whole before the bad stretch, and keeps the file itself aside, as it
// is, to be read again. Read through the page cache, the kernel asks for whole pages, so the page that holds the bad
// byte cannot be read; read directly (a network file system, a FUSE drive mounted direct_io), a request that fails is
// asked again from where it failed in smaller pieces, so that only the sector holding the bad byte is lost, whatever
// the size of the request that first met it.
TEST(LedgerOnAFailingDisk, ABadSectorKeepsEveryWholeRecordBeforeItAndSetsTheFileAside)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    const QList<LedgerEntry> entries = manyEntries();
    const QByteArray file = LedgerWriter::encode(entries);
    const qsizetype lastPage = (file.size() - 1) / 4096 * 4096;
    ASSERT_GT(file.size(), 100 * 4096);
    const struct
    {
        const char *where;
        qsizetype offset;
    } cases[] = {
        {"in the first page", 0},
        {"at byte 10,000", 10000},
        {"in the middle", 48 * 4096 + 1000},
        {"in the last page, which holds the list's end", lastPage + 100},
    };
    for (const bool directIo : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(readingOf(directIo).toStdString() + ", " + c.where);
            // What can be read: the pages, or the sectors, before the one that holds the bad byte.
            const qsizetype readable = c.offset / (directIo ? 512 : 4096) * (directIo ? 512 : 4096);
            const qsizetype kept = wholeBefore(entries, readable);
            DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                                DamagingFolder::BadSector{QStringLiteral("ledger.json"), file, c.offset, directIo});
            ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
            const QString path = disk.path() + QStringLiteral("/ledger.json");
            const QString asideName = QStringLiteral("ledger.json.unread-") + thisSecond;

            const QString ended = inChild([&] {
                Ledger ledger(path, [] { return march14; });
                EXPECT_EQ(ledger.entries().size(), kept);
                EXPECT_TRUE(ledger.entries() == entries.first(kept));
                // The reason is kept for the run: the save of the kept copies clears the load's error.
                EXPECT_EQ(ledger.damage(),
                          (LedgerFile::Damage{kept, disk.path() + QStringLiteral("/") + asideName, false,
                                              QStringLiteral("it couldn’t be read past byte %1: Input/output error")
                                                  .arg(readable),
                                              true}));
                EXPECT_FALSE(ledger.saveBlocked());
                EXPECT_TRUE(ledger.waitForSaved());
            });
            ASSERT_EQ(ended, QStringLiteral("exited with 0"));

            EXPECT_EQ(read(disk.backingPath() + QStringLiteral("/") + asideName), file)
                << "the file is not kept aside as it was";
            if (kept == 0) {
                EXPECT_FALSE(QFile::exists(path)) << "with nothing kept, the file is only moved aside";
                continue;
            }
            EXPECT_TRUE(read(path) == LedgerWriter::encode(entries.first(kept)));
        }
    }
}

// A disk that fails a read and answers when asked again, once or at every other read, or fails the file's open once:
// the ledger is read whole, as if nothing had happened. Nothing is set aside, nothing rewritten, and no copy is forgotten, so none is made again.
TEST(LedgerOnAFailingDisk, AReadThatFailsOnlyNowAndThenIsAskedAgainAndTheLedgerReadWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    const QList<LedgerEntry> entries = manyEntries();
    const QByteArray file = LedgerWriter::encode(entries);
    using Failing = DamagingFolder::BadSector::Failing;
    const struct
    {
        const char *how;
        Failing failing;
        qsizetype offset;
    } cases[] = {
        {"the first read fails", Failing::once, 0},
        {"a read in the middle fails once", Failing::once, 48 * 4096 + 1000},
        {"every other read fails", Failing::everyOther, 0},
        {"every other read from the middle on fails", Failing::everyOther, 48 * 4096 + 1000},
        {"the first open fails", Failing::openOnce, 0},
    };
    for (const bool directIo : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(readingOf(directIo).toStdString() + ", " + c.how);
            DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                                DamagingFolder::BadSector{QStringLiteral("ledger.json"), file, c.offset, directIo,
                                                          c.failing});
            ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
            const QString path = disk.path() + QStringLiteral("/ledger.json");
            const QString ended = inChild([&] {
                Ledger ledger(path, [] { return march14; });
                EXPECT_EQ(ledger.entries().size(), entries.size());
                EXPECT_TRUE(ledger.entries() == entries);
                EXPECT_FALSE(ledger.damage()) << ledger.damage()->reason.toStdString();
                EXPECT_TRUE(ledger.lastError().isEmpty()) << ledger.lastError().toStdString();
                EXPECT_FALSE(ledger.hasUnsavedChanges());
            });
            ASSERT_EQ(ended, QStringLiteral("exited with 0"));
            EXPECT_EQ(QDir(disk.backingPath()).entryList(QDir::Files), QStringList{QStringLiteral("ledger.json")});
            EXPECT_EQ(read(disk.backingPath() + QStringLiteral("/ledger.json")), file);
        }
    }
}

// A disk that can't open the ledger at all, however often asked: nothing of it was read, so nothing says it is
// damaged. It is set aside as a record the disk failed to read, to be read again at the next start, and the ledger
// starts anew.
TEST(LedgerOnAFailingDisk, AnOpenThatAlwaysFailsSetsTheFileAsideToBeReadAgain)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    const QByteArray file = LedgerWriter::encode(manyEntries());
    DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                        DamagingFolder::BadSector{QStringLiteral("ledger.json"), file, 0, false,
                                                  DamagingFolder::BadSector::Failing::openAlways});
    ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
    const QString asideName = QStringLiteral("ledger.json.unread-") + thisSecond;
    const QString ended = inChild([&] {
        Ledger ledger(disk.path() + QStringLiteral("/ledger.json"), [] { return march14; });
        EXPECT_EQ(ledger.entries().size(), 0);
        EXPECT_EQ(ledger.damage(), (LedgerFile::Damage{0, disk.path() + QStringLiteral("/") + asideName, false,
                                                       QStringLiteral("Input/output error"), true}));
    });
    ASSERT_EQ(ended, QStringLiteral("exited with 0"));
    EXPECT_EQ(read(disk.backingPath() + QStringLiteral("/") + asideName), file) << "the file is not kept aside as it was";
}

// A bad day on the disk: a start finds the ledger unreadable past a sector and sets it aside; killed before it saved
// what it kept, it starts again within the same second, on a file system that shows each name of a file as an inode
// of its own, and offloads a new card. When the disk answers again, the next start reads both set-asides to their
// end and takes back every copy the ledger lacked, each once, in the order they were recorded, and says so; the
// set-asides then go, and a start after that has nothing to take back.
TEST(LedgerOnAFailingDisk, ARestartInTheSameSecondSavesAndTheCopiesSetAsideComeBackOnceWhenTheDiskAnswers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    const QList<LedgerEntry> entries = manyEntries();
    const QByteArray file = LedgerWriter::encode(entries);
    const qsizetype badByte = 48 * 4096 + 1000;
    QList<LedgerEntry> newCard;
    for (int i = 1; i <= 3; ++i) {
        LedgerEntry entry = entries.at(i);
        entry.sourceKey.replace(QStringLiteral("CARD"), QStringLiteral("NEW"));
        entry.cardName = QStringLiteral("NEW");
        entry.destinationPath += QStringLiteral(".new");
        newCard.append(entry);
    }
    for (const bool directIo : {false, true}) {
        SCOPED_TRACE(readingOf(directIo).toStdString());
        const qsizetype kept = wholeBefore(entries, badByte / (directIo ? 512 : 4096) * (directIo ? 512 : 4096));
        DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                            DamagingFolder::BadSector{QStringLiteral("ledger.json"), file, badByte, directIo});
        ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
        const QString path = disk.path() + QStringLiteral("/ledger.json");
        const QString first = QStringLiteral("ledger.json.unread-") + thisSecond;
        const QString second = first + QStringLiteral("-2");

        // Killed once the file was set aside, before the save.
        ASSERT_EQ(inChild([&] {
                      CopyJournal journal(disk.path() + QStringLiteral("/ledger.journal"));
                      LedgerFile ledgerFile(path, journal);
                      EXPECT_EQ(ledgerFile.load([] { return march14; }).entries.size(), kept);
                  }),
                  QStringLiteral("exited with 0"));
        ASSERT_TRUE(QFile::exists(disk.backingPath() + u'/' + first));
        ASSERT_EQ(inChild([&] {
                      Ledger ledger(path, [] { return march14; });
                      EXPECT_FALSE(ledger.saveBlocked());
                      ASSERT_TRUE(ledger.damage());
                      EXPECT_EQ(ledger.damage()->filePath, disk.path() + u'/' + second);
                      EXPECT_TRUE(ledger.entries() == entries.first(kept));
                      for (const LedgerEntry &entry : newCard)
                          ledger.add(entry, true);
                      EXPECT_TRUE(ledger.waitForSaved()) << ledger.lastError().toStdString();
                  }),
                  QStringLiteral("exited with 0"));
        EXPECT_TRUE(read(disk.backingPath() + QStringLiteral("/ledger.json"))
                    == LedgerWriter::encode(entries.first(kept) + newCard));

        disk.kill();
        ASSERT_TRUE(disk.mountAgain());
        ASSERT_EQ(inChild([&] {
                      Ledger ledger(path, [] { return march14.addSecs(60); });
                      EXPECT_EQ(ledger.entries().size(), entries.size() + newCard.size());
                      EXPECT_TRUE(ledger.entries() == entries + newCard);
                      EXPECT_FALSE(ledger.damage());
                      EXPECT_EQ(ledger.takenBack(),
                                (LedgerFile::TakenBack{entries.size() - kept,
                                                       {disk.path() + u'/' + first, disk.path() + u'/' + second}}));
                      EXPECT_TRUE(ledger.waitForSaved());
                  }),
                  QStringLiteral("exited with 0"));
        EXPECT_TRUE(read(path) == LedgerWriter::encode(entries + newCard));
        EXPECT_EQ(QDir(disk.backingPath()).entryList({QStringLiteral("ledger.json*")}, QDir::Files),
                  QStringList{QStringLiteral("ledger.json")})
            << "the set-asides were taken back and are no longer needed";
        const Ledger after(path);
        EXPECT_TRUE(after.entries() == entries + newCard);
        EXPECT_EQ(after.takenBack(), LedgerFile::TakenBack{});
        EXPECT_FALSE(after.damage());
    }
}
