#include "platform/Sha256.h"
#include "scanning/CopyJournal.h"
#include "scanning/CopyLook.h"
#include "scanning/CopyPlaces.h"
#include "scanning/Ledger.h"
#include "scanning/LedgerWriter.h"

#include "QtPrinters.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString digestOf(const QByteArray &bytes)
{
    Sha256 hasher;
    hasher.update(bytes.constData(), bytes.size());
    return hasher.finish();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// A run that was killed: what it noted stays in the journal file, and whatever files it had made stay on disk.
struct KilledRun
{
    explicit KilledRun(const QString &journalPath) : journal(journalPath) {}

    quint64 started(const QString &partialPath)
    {
        const Expected<quint64> ticket = journal.partialStarting(partialPath);
        EXPECT_TRUE(ticket.ok());
        return ticket.ok() ? *ticket : 0;
    }
    void finishing(quint64 ticket, const QString &partialPath, const LedgerEntry &entry)
    {
        EXPECT_TRUE(journal.finishing({CopyJournal::Intent{ticket, partialPath, entry}}).ok());
    }

    CopyJournal journal;
};

struct CopyJournalTest : ::testing::Test
{
    TestTree data;  // where the ledger and its journal live
    TestTree drive; // the destination
    const QString ledgerPath = data.path(QStringLiteral("Orvel/ledger.json"));
    const QString journalPath = data.path(QStringLiteral("Orvel/ledger.journal"));

    LedgerEntry entryFor(const QString &name, const QByteArray &bytes)
    {
        const QString finalPath = drive.path(name);
        return LedgerEntry{QStringLiteral("CARD|DCIM/") + name + QStringLiteral("|") + QString::number(bytes.size()) +
                               QStringLiteral("|90"),
                           QStringLiteral("CARD"),
                           QStringLiteral("DCIM/") + name,
                           finalPath,
                           bytes.size(),
                           digestOf(bytes),
                           QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC)};
    }
    static QString partialOf(const QString &finalPath) { return finalPath + QStringLiteral(".orvel-partial"); }
};

} // namespace

// Each case leaves the disk as a run killed at one instant of a copy would, and the next run's recovery must end
// with every whole copy recorded exactly once, nothing of ours half made left behind, and nobody else's file touched.
TEST_F(CopyJournalTest, RecoveryFinishesOrCleansUpWhateverAKillLeft)
{
    const QByteArray bytes = "the clip's bytes";
    QList<LedgerEntry> expectRecorded;
    QStringList expectGone;
    QHash<QString, QByteArray> expectFiles; // path → content afterwards
    {
        KilledRun run(journalPath);

        // Killed while the bytes were written.
        const QString writing = drive.write(QStringLiteral("A.MP4.orvel-partial"), "half");
        run.started(writing);
        expectGone << writing;

        // Verified and noted, killed before the rename: the copy is finished under its final name.
        const LedgerEntry b = entryFor(QStringLiteral("B.MP4"), bytes);
        run.finishing(run.started(partialOf(b.destinationPath)), partialOf(b.destinationPath), b);
        drive.write(QStringLiteral("B.MP4.orvel-partial"), bytes);
        expectRecorded << b;
        expectFiles.insert(b.destinationPath, bytes);
        expectGone << partialOf(b.destinationPath);

        // Killed between the exclusive empty claim of the final name and the rename onto it.
        const LedgerEntry c = entryFor(QStringLiteral("C.MP4"), bytes);
        run.finishing(run.started(partialOf(c.destinationPath)), partialOf(c.destinationPath), c);
        drive.write(QStringLiteral("C.MP4.orvel-partial"), bytes);
        drive.write(QStringLiteral("C.MP4"));
        expectRecorded << c;
        expectFiles.insert(c.destinationPath, bytes);
        expectGone << partialOf(c.destinationPath);

        // Renamed, killed before the ledger saved it.
        const LedgerEntry d = entryFor(QStringLiteral("D.MP4"), bytes);
        run.finishing(run.started(partialOf(d.destinationPath)), partialOf(d.destinationPath), d);
        drive.write(QStringLiteral("D.MP4"), bytes);
        expectRecorded << d;
        expectFiles.insert(d.destinationPath, bytes);

        // Linked to its final name, killed before the partial name went.
        const LedgerEntry e = entryFor(QStringLiteral("E.MP4"), bytes);
        run.finishing(run.started(partialOf(e.destinationPath)), partialOf(e.destinationPath), e);
        drive.write(QStringLiteral("E.MP4"), bytes);
        drive.write(QStringLiteral("E.MP4.orvel-partial"), bytes);
        expectRecorded << e;
        expectFiles.insert(e.destinationPath, bytes);
        expectGone << partialOf(e.destinationPath);

        // Someone else's file took the final name: theirs stays, our partial goes, nothing is recorded.
        const LedgerEntry f = entryFor(QStringLiteral("F.MP4"), bytes);
        run.finishing(run.started(partialOf(f.destinationPath)), partialOf(f.destinationPath), f);
        drive.write(QStringLiteral("F.MP4"), "someone else's");
        drive.write(QStringLiteral("F.MP4.orvel-partial"), bytes);
        expectFiles.insert(f.destinationPath, "someone else's");
        expectGone << partialOf(f.destinationPath);

        // A partial file that does not hold the noted digest is not finished.
        const LedgerEntry g = entryFor(QStringLiteral("G.MP4"), bytes);
        run.finishing(run.started(partialOf(g.destinationPath)), partialOf(g.destinationPath), g);
        drive.write(QStringLiteral("G.MP4.orvel-partial"), "damaged bytes!!!");
        expectGone << partialOf(g.destinationPath) << g.destinationPath;

        // Ended and noted as such: whatever is at its partial name now is not ours.
        const QString reused = drive.path(QStringLiteral("H.MP4.orvel-partial"));
        run.journal.abandoned(run.started(reused));
        drive.write(QStringLiteral("H.MP4.orvel-partial"), "a later copy's");
        expectFiles.insert(reused, "a later copy's");
    }
    // A line cut short by the kill.
    QFile journal(journalPath);
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write(R"({"partial":"/x.orvel-partial","run":"cut)");
    journal.close();

    Ledger ledger(ledgerPath);
    const CopyJournal::Recovery recovery = ledger.recoverInterruptedCopies();
    EXPECT_TRUE(recovery.failures.isEmpty()) << recovery.failures.join(u'\n').toStdString();
    // Each recorded with its copy as it stands at its final name, and where it is, as a run records it.
    for (LedgerEntry &recorded : expectRecorded) {
        const std::optional<CopyLook> copy = CopyLook::at(recorded.destinationPath);
        ASSERT_TRUE(copy) << recorded.destinationPath.toStdString();
        recorded = withPlace(withCopyTime(recorded, copy), CopyPlaces::current());
        EXPECT_TRUE(recorded.hasPlace()) << recorded.destinationPath.toStdString();
    }
    EXPECT_EQ(recovery.recorded, expectRecorded);
    EXPECT_EQ(ledger.entries(), expectRecorded);
    EXPECT_EQ(Ledger(ledgerPath).entries(), expectRecorded) << "recorded on disk before the notes went";
    for (const QString &path : expectGone)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (auto file = expectFiles.cbegin(); file != expectFiles.cend(); ++file)
        EXPECT_EQ(read(file.key()), file.value()) << file.key().toStdString();
    EXPECT_FALSE(QFile::exists(journalPath)) << "nothing is left open";

    // A second start finds nothing more to do, and records nothing twice.
    Ledger again(ledgerPath);
    EXPECT_EQ(again.recoverInterruptedCopies(), CopyJournal::Recovery{});
    EXPECT_EQ(again.entries(), expectRecorded);
}

// The application recovers at start and again before every scan and plan, from worker threads: recoveries that
// meet take turns, and each interrupted copy is recorded once.
TEST_F(CopyJournalTest, RecoveriesThatMeetRecordEachCopyOnce)
{
    const QByteArray bytes = "the clip's bytes";
    QList<LedgerEntry> interrupted;
    {
        KilledRun run(journalPath);
        for (const char *name : {"B.MP4", "D.MP4"}) {
            const LedgerEntry entry = entryFor(QString::fromLatin1(name), bytes);
            run.finishing(run.started(partialOf(entry.destinationPath)), partialOf(entry.destinationPath), entry);
            interrupted << entry;
        }
        drive.write(QStringLiteral("B.MP4.orvel-partial"), bytes); // verified, not renamed yet
        drive.write(QStringLiteral("D.MP4"), bytes);               // renamed, not recorded yet
    }
    Ledger ledger(ledgerPath);
    std::atomic<qsizetype> recorded = 0;
    std::vector<std::thread> recoveries;
    for (int i = 0; i < 4; ++i)
        recoveries.emplace_back([&] { recorded += ledger.recoverInterruptedCopies().recorded.size(); });
    for (std::thread &recovery : recoveries)
        recovery.join();
    EXPECT_EQ(recorded, 2);
    for (LedgerEntry &entry : interrupted)
        entry = withPlace(withCopyTime(entry, CopyLook::at(entry.destinationPath)), CopyPlaces::current());
    EXPECT_EQ(ledger.entries(), interrupted);
    EXPECT_EQ(Ledger(ledgerPath).entries(), interrupted);
}

// A ledger cut inside its fourth entry beside the notes of a run killed before it saved: the three whole entries are
// kept, the interrupted copy is recorded on top of them once, and a note of a copy they already hold adds nothing.
TEST_F(CopyJournalTest, AnInterruptedRunsCopiesAreRecordedOnTopOfWhatADamagedLedgerKept)
{
    const QByteArray bytes = "the clip's bytes";
    QList<LedgerEntry> recorded;
    for (const char *name : {"A.MP4", "B.MP4", "C.MP4", "E.MP4"}) {
        recorded << entryFor(QString::fromLatin1(name), bytes);
        drive.write(QString::fromLatin1(name), bytes);
    }
    const QByteArray whole = LedgerWriter::encode(recorded);
    const QByteArray cut = whole.left(LedgerWriter::encode(recorded.first(3)).size() + 50);
    data.write(QStringLiteral("Orvel/ledger.json"), cut);
    const LedgerEntry d = entryFor(QStringLiteral("D.MP4"), bytes);
    {
        KilledRun run(journalPath);
        run.finishing(run.started(partialOf(recorded[1].destinationPath)), partialOf(recorded[1].destinationPath),
                      recorded[1]);
        run.finishing(run.started(partialOf(d.destinationPath)), partialOf(d.destinationPath), d);
        drive.write(QStringLiteral("D.MP4"), bytes); // renamed, not recorded yet
    }

    Ledger ledger(ledgerPath);
    ASSERT_TRUE(ledger.damage());
    EXPECT_EQ(ledger.damage()->kept, 3);
    EXPECT_FALSE(ledger.saveBlocked());
    EXPECT_EQ(read(ledger.damage()->filePath), cut);
    const CopyJournal::Recovery recovery = ledger.recoverInterruptedCopies();
    EXPECT_TRUE(recovery.failures.isEmpty()) << recovery.failures.join(u'\n').toStdString();
    const LedgerEntry recovered = withPlace(withCopyTime(d, CopyLook::at(d.destinationPath)), CopyPlaces::current());
    EXPECT_EQ(recovery.recorded, QList<LedgerEntry>{recovered});
    const QList<LedgerEntry> expected = recorded.first(3) + QList<LedgerEntry>{recovered};
    EXPECT_EQ(ledger.entries(), expected);
    EXPECT_EQ(Ledger(ledgerPath).entries(), expected);
    EXPECT_FALSE(QFile::exists(journalPath)) << "nothing is left open";
}

TEST_F(CopyJournalTest, NotesOfCopiesTheLedgerHoldsAreDroppedAndThisRunsOwnAreNeverRecovered)
{
    Ledger ledger(ledgerPath);
    CopyJournal &journal = ledger.journal();
    const QByteArray bytes = "bytes";
    const LedgerEntry done = entryFor(QStringLiteral("A.MP4"), bytes);
    const Expected<quint64> first = journal.partialStarting(partialOf(done.destinationPath));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(journal.finishing({{*first, partialOf(done.destinationPath), done}}).ok());
    drive.write(QStringLiteral("A.MP4"), bytes);

    // A copy of this run still under way: its partial file belongs to the running copy.
    const QString running = drive.write(QStringLiteral("B.MP4.orvel-partial"), "still being written");
    ASSERT_TRUE(journal.partialStarting(running).ok());
    EXPECT_EQ(ledger.recoverInterruptedCopies(), CopyJournal::Recovery{});
    EXPECT_TRUE(QFile::exists(running));

    ledger.add(done, true);
    ASSERT_TRUE(ledger.waitForSaved());
    // The saved copy's notes are gone; the running copy's partial note stays for a later run to clean up.
    const QByteArray notes = read(journalPath);
    EXPECT_FALSE(notes.contains("A.MP4")) << notes.toStdString();
    EXPECT_TRUE(notes.contains("B.MP4.orvel-partial")) << notes.toStdString();
}

TEST_F(CopyJournalTest, ANoteThatCannotBeWrittenIsAFailureWithTheSystemsReason)
{
    data.write(QStringLiteral("blocker"), "a file where a folder should be");
    CopyJournal journal(data.path(QStringLiteral("blocker/ledger.journal")));
    const Expected<quint64> ticket = journal.partialStarting(drive.path(QStringLiteral("A.MP4.orvel-partial")));
    ASSERT_FALSE(ticket.ok());
    EXPECT_TRUE(ticket.error().startsWith(QStringLiteral("Couldn’t note the copy in Orvel’s journal: ")))
        << ticket.error().toStdString();
}
