#include "scanning/Ledger.h"
#include "scanning/LedgerWriter.h"

#include "QtPrinters.h"
#include "support/DamagingFolder.h"

#include <gtest/gtest.h>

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

} // namespace

// A ledger on a disk that can no longer read one of its sectors, as every start finds it: Orvel starts rather than
// crashing on the read, keeps the copies recorded whole before the sector, and keeps the file itself aside, as it is,
// for whoever can read more of it. The sector is page-aligned, so the bytes before it are exactly what can be read.
TEST(LedgerOnAFailingDisk, ABadSectorKeepsTheCopiesBeforeItAndSetsTheFileAside)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    ASSERT_FALSE(::testing::Test::HasFailure());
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
        {"in the middle", 48 * 4096},
        {"in the last page, which holds the list's end", lastPage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const qsizetype kept = wholeBefore(entries, c.offset);
        DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                            DamagingFolder::BadSector{QStringLiteral("ledger.json"), file, c.offset});
        ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
        const QString path = disk.path() + QStringLiteral("/ledger.json");
        ASSERT_EQ(read(path), file.left(c.offset)) << "the file does not read up to its bad sector, and no further";
        const QString asideName = QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z");

        const QString ended = inChild([&] {
            Ledger ledger(path, [] { return march14; });
            EXPECT_EQ(ledger.entries(), entries.first(kept));
            // The reason is kept for the run: the save of the kept copies clears the load's error.
            EXPECT_EQ(ledger.damage(),
                      (LedgerFile::Damage{kept, disk.path() + QStringLiteral("/") + asideName, false,
                                          QStringLiteral("it couldn’t be read past byte %1: Input/output error")
                                              .arg(c.offset)}));
            EXPECT_FALSE(ledger.saveBlocked());
            EXPECT_TRUE(ledger.waitForSaved());
        });
        ASSERT_EQ(ended, QStringLiteral("exited with 0"));

        EXPECT_EQ(read(disk.backingPath() + QStringLiteral("/") + asideName), file)
            << "the damaged file is not kept aside as it was";
        if (kept == 0) {
            EXPECT_FALSE(QFile::exists(path)) << "with nothing kept, the file is only moved aside";
            continue;
        }
        EXPECT_EQ(read(path), LedgerWriter::encode(entries.first(kept)));
        const Ledger again(path, [] { return march14; });
        EXPECT_EQ(again.entries(), entries.first(kept));
        EXPECT_FALSE(again.damage());
        EXPECT_TRUE(again.lastError().isEmpty()) << again.lastError().toStdString();
    }
}
