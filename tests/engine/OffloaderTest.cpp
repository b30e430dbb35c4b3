/*
 * Runs real offloads between temporary folders and checks three things against each other: the
 * returned summary, the sequence of callbacks and the files left on disk. A test writes files to a
 * card tree, takes clips of them into a plan, and hands Offloader::run the two callbacks of a
 * Recorder, which append to one shared list. The recorder's hook runs inside the progress
 * callback, so a test can request a stop, remove the card or swap the destination at an exact
 * point of the run. A clip has to be taken before its source is altered, because it carries the
 * planned size. The folder flush rules are tested as plain functions, and the full disk cases run
 * on a small tmpfs.
 */
#include "engine/Offloader.h"

#include "OffloadFixture.h"
#include "engine/Copier.h"
#include "engine/FolderFlushes.h"
#include "platform/DeviceWork.h"
#include "scanning/CopyJournal.h"
#include "support/ReferenceDigest.h"
#include "support/SmallTmpfs.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <variant>

using namespace Qt::Literals::StringLiterals;

using namespace OffloadFixture;

namespace {

// Everything a run hands out, in the order it happened.
struct Recorder
{
    // One list for both kinds of event, so that a test can check how records fall between progress
    // calls. Two separate lists would lose that order.
    QList<std::variant<OffloadProgress, LedgerEntry>> events;
    // Optional hook, called after the event has been stored. An event that triggers a stop or a
    // swap is therefore still in the list.
    std::function<void(const OffloadProgress &)> onProgress;

    // The returned callback captures this, so the recorder has to stay alive and in place until
    // the run has returned.
    Offloader::ProgressCallback progress()
    {
        return [this](const OffloadProgress &p) {
            events.append(p);
            if (onProgress)
                onProgress(p);
        };
    }
    // Captures this as progress() does, and appends to the same list. It has no hook; a test that
    // must act during recording passes its own lambda instead.
    Offloader::RecordCallback record()
    {
        return [this](const LedgerEntry &e) { events.append(e); };
    }
    // Picks the ledger entries out of the mixed list and keeps their order, so index i is the i-th
    // file recorded, not the i-th file planned. The two differ once a file has failed.
    QList<LedgerEntry> entries() const
    {
        QList<LedgerEntry> result;
        for (const auto &event : events) {
            if (const auto *entry = std::get_if<LedgerEntry>(&event))
                result.append(*entry);
        }
        return result;
    }
    // The counterpart of entries(): index 0 is the start of the first file and last() is the final
    // progress call, even if a record came after it.
    QList<OffloadProgress> progresses() const
    {
        QList<OffloadProgress> result;
        for (const auto &event : events) {
            if (const auto *progress = std::get_if<OffloadProgress>(&event))
                result.append(*progress);
        }
        return result;
    }
};

// GoogleTest builds a new fixture object for each test, so both trees start out fresh and no test
// sees the files of another.
class OffloaderTest : public ::testing::Test
{
protected:
    // The count of already offloaded files takes no part in the copying. It comes back as the
    // second number of the summary, which is how the tests check that it is carried through.
    OffloadJob job(const QList<PlannedFile> &plan, qint64 alreadyOffloaded = 0) const
    {
        return OffloadJob{card(cardTree.root()), plan, destination.root(), alreadyOffloaded};
    }

    TestTree cardTree;
    TestTree destination;
};

} // namespace

TEST_F(OffloaderTest, EmptyPlanOrStopBeforeStartMakesNoCallback)
{
    // Shared by both runs on purpose: the check for no events further down covers the empty plan
    // and the early stop together.
    Recorder recorder;
    // An empty plan is a finished run, not a cancelled one: nothing copied, the 4 passed through,
    // cancelled false.
    EXPECT_EQ(Offloader::run(job({}, 4), recorder.progress(), recorder.record()),
              (OffloadSummary{0, 4, 0, false, {}}));

    cardTree.write(QStringLiteral("DCIM/A.MP4"), "a");
    std::stop_source stop;
    // Requested before the run is called, so the single planned file must not even get its start
    // event. Unlike the empty plan, this run left work undone and reports cancelled as true.
    stop.request_stop();
    const auto plan = QList<PlannedFile>{planned(clipAt(cardTree.root(), QStringLiteral("DCIM/A.MP4")), {}, QStringLiteral("a.mp4"))};
    EXPECT_EQ(Offloader::run(job(plan, 2), recorder.progress(), recorder.record(), stop.get_token()),
              (OffloadSummary{0, 2, 0, true, {}}));
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destination.path(QStringLiteral("a.mp4"))));
}

// Pins the full callback contract with one file of two chunks, one of a single chunk and one of
// none.
TEST_F(OffloaderTest, CopiesEveryFileRecordsItAndReportsInOrder)
{
    cardTree.writeRandom(QStringLiteral("DCIM/100/C0001.MP4"), 9 * 1024 * 1024, 1); // two chunks
    cardTree.writeRandom(QStringLiteral("DCIM/100/C0001.XML"), 700, 2);
    // A file without bytes has no chunk event, but it must still be created, verified, recorded
    // and counted like the others.
    cardTree.write(QStringLiteral("EMPTY.WAV"), {});
    const QList<PlannedFile> plan{
        planned(clipAt(cardTree.root(), QStringLiteral("DCIM/100/C0001.MP4")), QStringLiteral("2025/MP4"),
                QStringLiteral("Trip_0001.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("DCIM/100/C0001.XML")), QStringLiteral("2025/Sidecars"),
                QStringLiteral("Trip_0001.xml")),
        planned(clipAt(cardTree.root(), QStringLiteral("EMPTY.WAV")), QString(), QStringLiteral("empty.wav")),
    };
    Recorder recorder;
    // One second of slack, so that an entry whose time is cut to whole seconds still passes the
    // lower bound below.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const OffloadSummary summary = Offloader::run(job(plan, 1), recorder.progress(), recorder.record());
    EXPECT_EQ(summary, (OffloadSummary{3, 1, 0, false, {}}));

    const QList<LedgerEntry> entries = recorder.entries();
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PlannedFile &file = plan[i];
        const LedgerEntry &entry = entries[i];
        // An empty folder means the destination root itself. Joining it with a slash regardless
        // would give a path that starts with a slash and not the one expected.
        const QString expectedPath = file.folder.isEmpty() ? destination.path(file.fileName)
                                                           : destination.path(file.folder + u'/' + file.fileName);
        EXPECT_EQ(entry.destinationPath, expectedPath);
        EXPECT_EQ(entry.sourceKey, file.clip.ledgerKey(QStringLiteral("1234-ABCD")));
        EXPECT_EQ(entry.cardName, QStringLiteral("CARD"));
        EXPECT_EQ(entry.sourceRelativePath, file.clip.relativePath);
        EXPECT_EQ(entry.size, file.clip.size);
        // Both comparisons are needed: the first ties the recorded digest to the bytes now at the
        // destination, the second ties it to the source. Together they show that the copy equals
        // the original.
        EXPECT_EQ(entry.sha256, referenceDigest(expectedPath));
        EXPECT_EQ(entry.sha256, referenceDigest(file.clip.url));
        EXPECT_GE(entry.offloadedAt, before);
    }
    // Compared with a literal, so this one check does not depend on referenceDigest, which the
    // checks in the loop rely on.
    EXPECT_EQ(entries[2].sha256, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));

    // Start, two chunks, verify, record, end; start, one chunk, verify, record, end; the empty file has no chunk.
    const qint64 big = plan[0].clip.size, small = plan[1].clip.size, total = big + small;
    // Fills in the two values that stay the same for the whole run, 3 files and the byte total.
    // With 9 MiB and 700 bytes, big is 9437184 and total is 9437884.
    const auto p = [&](qint64 done, QString file, QString id, qint64 bytes, qint64 current, bool verifying) {
        return OffloadProgress{done, 3, file, id, bytes, total, current, verifying};
    };
    const QString mp4 = QStringLiteral("C0001.MP4"), xml = QStringLiteral("C0001.XML"), wav = QStringLiteral("EMPTY.WAV");
    // The id is the path relative to the card, while the shown name is only its last part. They
    // are the same for EMPTY.WAV because it lies in the card's root.
    const QString mp4ID = plan[0].clip.relativePath, xmlID = plan[1].clip.relativePath, wavID = QStringLiteral("EMPTY.WAV");
    // bytesDone adds up over the whole run, while the current file's bytes fall back to 0 when the
    // file closes. The verifying event repeats the counts of the last chunk. The records are taken
    // from the recorder itself, so here they only prove their place in the order; their contents
    // were checked above.
    const QList<std::variant<OffloadProgress, LedgerEntry>> expected{
        p(0, mp4, mp4ID, 0, 0, false),
        p(0, mp4, mp4ID, 8 * 1024 * 1024, 8 * 1024 * 1024, false),
        p(0, mp4, mp4ID, big, big, false),
        p(0, mp4, mp4ID, big, big, true),
        entries[0],
        p(1, mp4, mp4ID, big, 0, false),
        p(1, xml, xmlID, big, 0, false),
        p(1, xml, xmlID, total, small, false),
        p(1, xml, xmlID, total, small, true),
        entries[1],
        p(2, xml, xmlID, total, 0, false),
        p(2, wav, wavID, total, 0, false),
        p(2, wav, wavID, total, 0, true),
        entries[2],
        p(3, wav, wavID, total, 0, false),
    };
    EXPECT_EQ(recorder.events, expected);
}

// Two different obstacles push the name on: a finished file holds C0001.MP4, and C0001_2.MP4 is
// free but its partial name is in use. The first name with neither problem is C0001_3.MP4.
TEST_F(OffloaderTest, NameTakenAfterPlanningIsCopiedUnderTheNextFreeNameAndRecordedThere)
{
    cardTree.write(QStringLiteral("DCIM/C0001.MP4"), "new bytes");
    const auto plan = QList<PlannedFile>{planned(clipAt(cardTree.root(), QStringLiteral("DCIM/C0001.MP4")),
                                                 QStringLiteral("Day"), QStringLiteral("C0001.MP4"))};
    destination.write(QStringLiteral("Day/C0001.MP4"), "someone else's file");
    // Another copy is on its way to C0001_2.MP4. Taking that name now would make the two copies
    // collide when the other one is finished.
    destination.write(QStringLiteral("Day/C0001_2.MP4.orvel-partial"), "a copy in progress");

    Recorder recorder;
    EXPECT_EQ(Offloader::run(job(plan), recorder.progress(), recorder.record()), (OffloadSummary{1, 0, 0, false, {}}));
    ASSERT_EQ(recorder.entries().size(), 1);
    EXPECT_EQ(recorder.entries()[0].destinationPath, destination.path(QStringLiteral("Day/C0001_3.MP4")));
    // The file that was in the way has to survive with its own bytes; a right name for the new
    // copy would not show that by itself.
    QFile kept(destination.path(QStringLiteral("Day/C0001.MP4")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(referenceDigest(destination.path(QStringLiteral("Day/C0001_3.MP4"))), referenceDigest(plan[0].clip.url));
}

// The fallback passes over a name the ledger gives to another file's copy (culled since), as the planner does: taken,
// the copy of this file would pass for that file's copy.
TEST_F(OffloaderTest, NameTakenAfterPlanningFallsBackPastNamesTheLedgerGivesToOtherFiles)
{
    cardTree.write(QStringLiteral("DCIM/C0001.MP4"), "new bytes");
    const Clip clip = clipAt(cardTree.root(), QStringLiteral("DCIM/C0001.MP4"));
    const auto plan = QList<PlannedFile>{planned(clip, QStringLiteral("Day"), QStringLiteral("C0001.MP4"))};
    destination.write(QStringLiteral("Day/C0001.MP4"), "someone else's file");
    OffloadJob withLedger = job(plan);
    // Marks the recorded names as belonging to the same volume as the card in this job.
    withLedger.recorded.volumeIdentity = withLedger.card.volumeIdentity();
    // Neither fallback name exists on disk, so only these records can steer the choice. C0001_2
    // belongs to another owner and is passed over although its extension is in lower case, so the
    // comparison ignores case. C0001_3.MP4 is recorded for this very clip and may be used.
    withLedger.recorded.names = {{QStringLiteral("Day"), QStringLiteral("C0001_2.mp4"), QStringLiteral("another|file")},
                                 {QStringLiteral("Day"), QStringLiteral("C0001_3.MP4"), withLedger.recorded.ownerOf(clip)}};

    Recorder recorder;
    EXPECT_EQ(Offloader::run(withLedger, recorder.progress(), recorder.record()), (OffloadSummary{1, 0, 0, false, {}}));
    ASSERT_EQ(recorder.entries().size(), 1);
    // Its own recorded name is this file's to take back.
    EXPECT_EQ(recorder.entries()[0].destinationPath, destination.path(QStringLiteral("Day/C0001_3.MP4")));
}

// Mixes two failures, one on the destination side and one on the source side, with two files that
// succeed. The failures must come out in plan order and must not end the run.
TEST_F(OffloaderTest, FailedFilesAreDescribedInPlanOrderWhileTheRestGoesOn)
{
    cardTree.write(QStringLiteral("A.MP4"), "a");
    cardTree.write(QStringLiteral("B.MP4"), "bb");
    cardTree.write(QStringLiteral("C.MP4"), "ccc");
    cardTree.write(QStringLiteral("D.MP4"), "dddd");
    QList<PlannedFile> plan{
        planned(clipAt(cardTree.root(), QStringLiteral("A.MP4")), QStringLiteral("out"), QStringLiteral("a.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("B.MP4")), QStringLiteral("blocked/deeper"),
                QStringLiteral("b.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("C.MP4")), QStringLiteral("out"), QStringLiteral("c.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("D.MP4")), QStringLiteral("out"), QStringLiteral("d.mp4")),
    };
    // B's folder cannot be made (a file holds its name); D vanished from the card after planning.
    destination.write(QStringLiteral("blocked"), "a file, not a folder");
    // Removed only after the plan was built, so the plan still holds D's size of 4 bytes.
    QFile::remove(plan[3].clip.url);

    Recorder recorder;
    const OffloadSummary summary = Offloader::run(job(plan), recorder.progress(), recorder.record());
    EXPECT_EQ(summary.copied, 2);
    EXPECT_EQ(summary.failed, 2);
    EXPECT_FALSE(summary.cancelled);
    ASSERT_EQ(summary.failures.size(), 2);
    // Only the prefix is compared, because the reason that follows depends on the system's
    // wording.
    EXPECT_TRUE(summary.failures[0].startsWith(QStringLiteral("B.MP4: "))) << summary.failures[0].toStdString();
    EXPECT_TRUE(summary.failures[1].startsWith(QStringLiteral("D.MP4: "))) << summary.failures[1].toStdString();
    // The prefix "B.MP4: " alone is 7 characters long, so a size above 8 shows that a reason
    // follows it.
    EXPECT_GT(summary.failures[0].size(), 8);
    EXPECT_EQ(recorder.entries().size(), 2);
    // A failed file still closes with its planned bytes counted as done.
    const OffloadProgress last = recorder.progresses().last();
    // Failed files count as done too: 4 files, and 1 + 2 + 3 + 4 = 10 bytes, though only the 4
    // bytes of A and C were copied. Without this the progress of a run with failures would stop
    // short of its total.
    EXPECT_EQ(last.filesDone, 4);
    EXPECT_EQ(last.bytesDone, 10);
    EXPECT_FALSE(QFileInfo::exists(destination.path(QStringLiteral("out/d.mp4.orvel-partial"))));
}

// The card is pulled while the copy waits on one of its files: every file that then fails says so in the user's words,
// whatever the system made of it, and the log keeps the system's words without the file's name.
TEST_F(OffloaderTest, FilesFailingAfterTheCardWasPulledSaySoAndTheLogKeepsTheSystemsWords)
{
    cardTree.write(QStringLiteral("A.MP4"), "a");
    cardTree.makeFolder(QStringLiteral("DCIM"));
    const QString pipe = cardTree.path(QStringLiteral("DCIM/WAIT.MP4"));
    // Opening a named pipe for reading blocks until someone opens it for writing. That holds the
    // copy at a known point without any sleeping.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    cardTree.write(QStringLiteral("DCIM/C.MP4"), "ccc");
    cardTree.write(QStringLiteral("DCIM/D.MP4"), "dddd");
    QList<PlannedFile> plan;
    for (const QString &name : {u"A.MP4"_s, u"DCIM/WAIT.MP4"_s, u"DCIM/C.MP4"_s, u"DCIM/D.MP4"_s})
        plan.append(planned(clipAt(cardTree.root(), name), u"out"_s, name.section(u'/', -1).toLower()));

    // A Qt message handler is a plain function pointer, so its lambda cannot capture and has to
    // reach these as statics. The lock is needed because messages can come from more than one
    // thread.
    static QMutex loggedLock;
    static QStringList logged;
    // The list is static and outlives the test, so a repeated run in the same process would
    // otherwise start with old lines.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        const QMutexLocker lock(&loggedLock);
        logged.append(m);
    });
    Recorder recorder;
    bool pulled = false;
    recorder.onProgress = [&](const OffloadProgress &p) {
        // The file has several progress events, but the card can be pulled only once; the flag
        // lets the first of them act and the rest pass.
        if (pulled || p.currentID != plan[1].id())
            return;
        pulled = true;
        // The copy is held in opening the pipe until a writer comes: the card goes meanwhile, then the pipe ends.
        int writer = -1;
        // A non-blocking open for writing fails as long as no reader has the pipe open, so leaving
        // the loop proves that the copy has reached it. The loop has no time limit and relies on
        // the source being opened on another thread than the one this callback runs on.
        while ((writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::yield();
        // The card has to be gone before the writer is closed. Closing ends the pipe and lets the
        // copy go on, and only then may it meet the missing files. The open pipe itself keeps
        // working after its name is removed.
        EXPECT_TRUE(QDir(cardTree.root()).removeRecursively());
        ::close(writer);
    };
    const OffloadSummary summary = Offloader::run(job(plan), recorder.progress(), recorder.record());
    // Restored before the first ASSERT, which would leave the function at once and keep the test's
    // handler installed for the tests that follow.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(pulled);
    const QString removed = u"The card was removed before this file was copied."_s;
    // C and D are certain to fail. The pipe's own outcome is left open, so the counts below accept
    // 1 or 2 copied with 3 or 2 failed, as long as they add up to 4.
    EXPECT_TRUE(summary.failures.contains(u"DCIM/C.MP4: "_s + removed)) << summary.failures.join(u'\n').toStdString();
    EXPECT_TRUE(summary.failures.contains(u"DCIM/D.MP4: "_s + removed)) << summary.failures.join(u'\n').toStdString();
    for (const QString &failure : summary.failures)
        EXPECT_TRUE(failure.endsWith(removed)) << failure.toStdString();
    EXPECT_GE(summary.copied, 1);
    EXPECT_EQ(summary.copied + summary.failed, 4);
    // The user reads the sentence about the card, while the log must still hold the actual error
    // for at least two files, as C and D both vanished.
    const QStringList systemWords = logged.filter(u"No such file or directory"_s);
    EXPECT_GE(systemWords.size(), 2) << logged.join(u'\n').toStdString();
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(u"C.MP4"_s) || line.contains(u"D.MP4"_s)) << "a file's name in the log";
}

// The planned size is 5 bytes and the file holds 10 when it is copied. This test looks only at the
// byte counts; how such a file ends is checked further down.
TEST_F(OffloaderTest, FileThatGrewAfterPlanningCountsItsPlannedBytes)
{
    cardTree.write(QStringLiteral("A.MP4"), "12345");
    Clip clip = clipAt(cardTree.root(), QStringLiteral("A.MP4"));
    cardTree.write(QStringLiteral("A.MP4"), "1234567890");
    Recorder recorder;
    Offloader::run(job({planned(clip, {}, QStringLiteral("a.mp4"))}), recorder.progress(), recorder.record());
    const QList<OffloadProgress> progresses = recorder.progresses();
    // Event 0 is the start and event 1 the first chunk, which reports the 10 bytes really moved,
    // more than the total of 5. The closing event puts the count back to the planned 5, so the
    // excess does not carry over to later files.
    EXPECT_EQ(progresses[1].bytesDone, 10) << "a chunk counts what it moved";
    EXPECT_EQ(progresses.last().bytesDone, 5);
    EXPECT_EQ(progresses.last().bytesTotal, 5);
}

TEST_F(OffloaderTest, StopDuringACopyEndsTheRunWithoutCountingThatFile)
{
    cardTree.write(QStringLiteral("A.MP4"), "a");
    // 9 MiB makes two chunks, so a stop at the first one comes while a part of the file is still
    // to be copied.
    cardTree.writeRandom(QStringLiteral("B.MP4"), 9 * 1024 * 1024);
    cardTree.write(QStringLiteral("C.MP4"), "c");
    const QList<PlannedFile> plan{
        planned(clipAt(cardTree.root(), QStringLiteral("A.MP4")), {}, QStringLiteral("a.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("B.MP4")), {}, QStringLiteral("b.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("C.MP4")), {}, QStringLiteral("c.mp4")),
    };
    std::stop_source stop;
    Recorder recorder;
    recorder.onProgress = [&](const OffloadProgress &p) {
        // The start event carries 0 bytes for the current file; asking for more than 0 delays the
        // stop until a chunk has been reported.
        if (p.currentID == QLatin1String("B.MP4") && p.currentFileBytes > 0)
            stop.request_stop();
    };
    const OffloadSummary summary = Offloader::run(job(plan, 3), recorder.progress(), recorder.record(), stop.get_token());
    // A stopped file is neither copied nor failed: only A counts, B and C appear nowhere, and
    // cancelled tells why the numbers fall short of the plan.
    EXPECT_EQ(summary, (OffloadSummary{1, 3, 0, true, {}}));
    EXPECT_EQ(recorder.entries().size(), 1);
    EXPECT_FALSE(recorder.progresses().last().isVerifying);
    EXPECT_EQ(recorder.progresses().last().filesDone, 1) << "no closing call for the stopped file";
    EXPECT_EQ(QDir(destination.root()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp4")});
}

// A file that has got as far as verifying is finished in spite of the stop. As it is the last one,
// nothing was left undone, and the run does not count as cancelled.
TEST_F(OffloaderTest, StopWhileTheLastFileVerifiesStillCopiesIt)
{
    cardTree.write(QStringLiteral("A.MP4"), "a");
    const auto plan = QList<PlannedFile>{planned(clipAt(cardTree.root(), QStringLiteral("A.MP4")), {}, QStringLiteral("a.mp4"))};
    std::stop_source stop;
    Recorder recorder;
    recorder.onProgress = [&](const OffloadProgress &p) {
        if (p.isVerifying)
            stop.request_stop();
    };
    EXPECT_EQ(Offloader::run(job(plan), recorder.progress(), recorder.record(), stop.get_token()),
              (OffloadSummary{1, 0, 0, false, {}}));
    EXPECT_EQ(recorder.entries().size(), 1);
}

namespace {

} // namespace

// A source that no longer has the size the plan saw is not passed off as verified with the planned size.
TEST_F(OffloaderTest, ASourceWhoseSizeIsNotThePlannedOneFailsAsChangedAndLeavesNothing)
{
    // bytesNow replaces a file that was planned with 4 MiB + 7 bytes, that is 4194311. One case
    // holds more than that, 5242880 bytes, and the other only 3.
    struct Case { const char *name; QByteArray bytesNow; };
    const Case cases[] = {
        {"grew", QByteArray(5 * 1024 * 1024, 'g')},
        {"shrank", QByteArray("123")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestTree out;
        // Written anew for each case, because the card tree is shared by both and the case before
        // left its changed bytes there. The clip has to be taken between this write and the next
        // one.
        cardTree.write(QStringLiteral("A001.MP4"), QByteArray(4 * 1024 * 1024 + 7, 'p'));
        const Clip clip = clipAt(cardTree.root(), QStringLiteral("A001.MP4"));
        cardTree.write(QStringLiteral("A001.MP4"), c.bytesNow);
        Recorder recorder;
        const OffloadJob run{card(cardTree.root()), {planned(clip, QStringLiteral("Day"), QStringLiteral("a.mp4"))},
                             out.root(), 0};
        EXPECT_EQ(Offloader::run(run, recorder.progress(), recorder.record()),
                  (OffloadSummary{0, 0, 1, false,
                                  {QStringLiteral("A001.MP4: A001.MP4 changed while it was being copied.")}}));
        EXPECT_TRUE(recorder.entries().isEmpty());
        EXPECT_EQ(filesBelow(out.root()), QStringList());
    }
}

// The destination root is never made by the copy: a vanished mount point's folder must not be recreated.
TEST_F(OffloaderTest, ADestinationMissingAtTheStartIsNeverCreated)
{
    for (const char *name : {"A.MP4", "B.MP4"})
        cardTree.write(QString::fromLatin1(name), "bytes");
    // Only a path: its parent exists but the folder does not, so a copy that simply made missing
    // folders would succeed here and the test would notice.
    const QString gone = destination.path(QStringLiteral("Footage"));
    const OffloadJob missing{card(cardTree.root()),
                             {planned(clipAt(cardTree.root(), QStringLiteral("A.MP4")), QStringLiteral("2025"),
                                      QStringLiteral("a.mp4")),
                              planned(clipAt(cardTree.root(), QStringLiteral("B.MP4")), QStringLiteral("2025"),
                                      QStringLiteral("b.mp4"))},
                             gone, 0};
    Recorder recorder;
    // Both files count as failed, but only the first was tried. It carries the reason for the
    // stop, and the second is told that the run never came to it.
    EXPECT_EQ(Offloader::run(missing, recorder.progress(), recorder.record()),
              (OffloadSummary{0, 0, 2, false,
                              {QStringLiteral("A.MP4: The destination Footage is no longer available, so the "
                                              "offload stopped."),
                               QStringLiteral("B.MP4: Not copied to Footage, because the offload stopped before it.")}}))
        << "every planned file is accounted for, the one never reached too";
    EXPECT_FALSE(QFileInfo::exists(gone));
    const QList<OffloadProgress> progresses = recorder.progresses();
    // Two events against two failed files: filesDone ends at 1, because the file that was never
    // reached gets no progress calls.
    ASSERT_EQ(progresses.size(), 2) << "the failed file's start and end, and nothing after";
    EXPECT_EQ(progresses.last().filesDone, 1);
}

// What the path leads to is checked before every file: a destination swapped for another folder mid-run (as a
// drive unmounted leaves its empty mount point behind) gets nothing, and the run ends.
TEST_F(OffloaderTest, ADestinationReplacedMidRunStopsItAndTheNewFolderGetsNothing)
{
    QList<PlannedFile> plan;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("C%1.MP4").arg(i);
        // C1, the file after the swap, is the only one of two chunks; the others fit into one. The
        // differing sizes and seeds keep the files distinguishable.
        cardTree.writeRandom(name, i == 1 ? 9 * 1024 * 1024 : 300000 + i, quint32(i));
        plan.append(planned(clipAt(cardTree.root(), name), QStringLiteral("2025/MP4"), name.toLower()));
    }
    const QString footage = destination.makeFolder(QStringLiteral("Footage"));
    const QString moved = destination.path(QStringLiteral("Footage-moved"));
    Recorder recorder;
    recorder.onProgress = [&](const OffloadProgress &p) {
        // Matches only C0's closing event. The start of C1 also has one file done but carries C1's
        // id, so the rename happens once.
        if (p.filesDone == 1 && p.currentID == QLatin1String("C0.MP4")) {
            // The new folder has the same path but is another folder, so a check that merely asks
            // whether the path exists would not notice the change. A failed ASSERT here leaves
            // only this callback, not the test.
            ASSERT_TRUE(QDir().rename(footage, moved));
            ASSERT_TRUE(QDir().mkdir(footage));
        }
    };
    const OffloadSummary summary =
        Offloader::run(OffloadJob{card(cardTree.root()), plan, footage, 0}, recorder.progress(), recorder.record());
    QStringList failures{QStringLiteral("C1.MP4: The destination Footage is no longer available, so the offload "
                                        "stopped.")};
    for (int i = 2; i < 6; ++i)
        failures.append(QStringLiteral("C%1.MP4: Not copied to Footage, because the offload stopped before it.").arg(i));
    EXPECT_EQ(summary, (OffloadSummary{1, 0, 5, false, failures}));
    ASSERT_EQ(recorder.entries().size(), 1);
    // The path was recorded before the swap and still names the old place, though the file itself
    // now lies below the renamed folder. It is therefore compared as text and not opened.
    EXPECT_EQ(recorder.entries()[0].destinationPath, footage + QStringLiteral("/2025/MP4/c0.mp4"));
    EXPECT_EQ(filesBelow(footage), QStringList());
    // Stricter than the line before: it also lists folders and hidden entries, so a recreated but
    // empty 2025/MP4 would be caught as well.
    EXPECT_EQ(QDir(footage).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(filesBelow(moved), QStringList{QStringLiteral("2025/MP4/c0.mp4")})
        << "whatever the run did ahead on the old destination is gone again";
}

// However far the stages ran ahead, a stop leaves exactly the recorded copies: no partial file and no copy that took
// its final name without being recorded.
TEST_F(OffloaderTest, ACancelledRunLeavesExactlyWhatItRecorded)
{
    QList<PlannedFile> plan;
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("C%1.MP4").arg(i, 2, 10, QLatin1Char('0'));
        cardTree.writeRandom(name, i % 5 == 4 ? 5 * 1024 * 1024 + i : 20000 + i, quint32(i));
        // Files 1 to 12 go to A and files 13 to 24 to B/C, so file 13 is the first that needs the
        // new folders. Every fifth file is above 5 MiB, the others are about 20 kB.
        plan.append(planned(clipAt(cardTree.root(), name), i < 12 ? QStringLiteral("A") : QStringLiteral("B/C"),
                            name.toLower()));
    }
    // stopAtFile counts from 1, so the plan index is one less. A stop at the start of file 3
    // leaves 2 records, but a stop while file 3 verifies leaves 3, since that file is still
    // finished.
    struct Case { const char *name; int stopAtFile; bool atVerifying; bool inRecord; qint64 recorded; };
    const Case cases[] = {
        {"at the start of a file", 3, false, false, 2},
        {"while a file verifies", 3, true, false, 3},
        {"while a copy is recorded", 7, false, true, 7},
        {"at the first file of a new folder", 13, false, false, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestTree out;
        std::stop_source stop;
        Recorder recorder;
        recorder.onProgress = [&](const OffloadProgress &p) {
            // The closing event has the same id and also 0 current bytes, but filesDone is one
            // higher by then. Comparing both the count and the id keeps it from being taken for
            // the start.
            const bool ofThatFile = p.filesDone == c.stopAtFile - 1 && p.currentID == plan[c.stopAtFile - 1].id();
            if (!c.inRecord && ofThatFile && p.isVerifying == c.atVerifying && (c.atVerifying || p.currentFileBytes == 0))
                stop.request_stop();
        };
        // Replaces the recorder's own callback so that the stop can come from inside the
        // recording. The entry is stored first, as the file counts as recorded in that case.
        const auto record = [&](const LedgerEntry &entry) {
            recorder.events.append(entry);
            if (c.inRecord && entry.sourceRelativePath == plan[c.stopAtFile - 1].id())
                stop.request_stop();
        };
        const OffloadSummary summary = Offloader::run(OffloadJob{card(cardTree.root()), plan, out.root(), 0},
                                                      recorder.progress(), record, stop.get_token());
        EXPECT_EQ(summary.copied, c.recorded);
        EXPECT_EQ(summary.failed, 0);
        // A stop during a record cancels the run only if files remain. File 7 of 24 leaves 17, so
        // all four cases expect true here; it would be false for a stop in the record of file 24.
        EXPECT_EQ(summary.cancelled, !c.inRecord || c.stopAtFile < plan.size());
        QStringList recorded;
        for (const LedgerEntry &entry : recorder.entries()) {
            recorded.append(QDir(out.root()).relativeFilePath(entry.destinationPath));
            EXPECT_EQ(entry.sha256, referenceDigest(entry.destinationPath));
        }
        recorded.sort();
        EXPECT_EQ(qint64(recorded.size()), c.recorded);
        // Files written ahead of the stop would show up here as extra names, whether they are
        // still partial or already have their final name.
        EXPECT_EQ(filesBelow(out.root()), recorded);
    }
}

// The stages of a copy (writer, source hasher, verifier, read-back readers) are jobs that use the run's own memory.
// However the run ends, not one of them is still running once it has returned.
TEST_F(OffloaderTest, NoStageOfTheCopyRunsOnOnceTheRunHasReturned)
{
    // Several blocks each, so that a stop finds the writer inside a file and the verifier reading another back.
    QList<PlannedFile> plan;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("C%1.MP4").arg(i);
        cardTree.writeRandom(name, 9 * 1024 * 1024 + i, quint32(i));
        plan.append(planned(clipAt(cardTree.root(), name), {}, name.toLower()));
    }
    // Here stopAtFile is an index from 0, unlike in the test before, and -1 means that no stop is
    // requested.
    struct Case { const char *name; int stopAtFile; bool atVerifying; };
    const Case cases[] = {
        {"ran to its end", -1, false},
        {"stopped in the middle of a copy", 2, false},
        {"stopped while a file verifies", 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is not tied to a particular run, so it has to be 0 beforehand, or the check
        // after the run would prove nothing about this one.
        ASSERT_EQ(DeviceWork::runningJobs(), 0);
        TestTree out;
        std::stop_source stop;
        Recorder recorder;
        recorder.onProgress = [&](const OffloadProgress &p) {
            // Testing for -1 first keeps plan[-1] from being read. The demand for more than 0
            // bytes skips the start event; the verifying event passes it because it carries the
            // full size of the file.
            if (c.stopAtFile >= 0 && p.currentID == plan[c.stopAtFile].id() && p.isVerifying == c.atVerifying
                && p.currentFileBytes > 0)
                stop.request_stop();
        };
        const OffloadSummary summary = Offloader::run(OffloadJob{card(cardTree.root()), plan, out.root(), 0},
                                                      recorder.progress(), recorder.record(), stop.get_token());
        // Asked right after the return with no waiting, because a job that ends a moment later
        // would already have been using memory the run has given up.
        EXPECT_EQ(DeviceWork::runningJobs(), 0) << "a stage of the copy outlived its run";
        EXPECT_EQ(summary.cancelled, c.stopAtFile >= 0);
    }
}

// Many files of many sizes into several folders, some made by the run: every one is shown start, chunks, verifying,
// record and end, in plan order, and recorded once with the digest of what is at its final name.
TEST_F(OffloaderTest, ManyFilesAreShownInOrderAndEachRecordedOnceVerified)
{
    const qint64 mib = 1024 * 1024;
    // Sizes on and next to multiples of 4096 bytes and 4 MiB, where a wrong block count would
    // show. The ten sizes repeat over 40 files while the folders repeat every three, so each size
    // meets all three folders: the empty files 0, 10 and 20 go to the root, Day 1/MP4 and Day 2.
    const qint64 sizes[] = {0, 1, 4095, 4096, 4 * mib, 4 * mib + 1, 8 * mib, 9 * mib + 5, 12345, 2 * mib};
    QList<PlannedFile> plan;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("F%1.MP4").arg(i, 2, 10, QLatin1Char('0'));
        cardTree.writeRandom(name, sizes[i % 10], quint32(100 + i));
        const QString folder = i % 3 == 0 ? QString() : i % 3 == 1 ? QStringLiteral("Day 1/MP4") : QStringLiteral("Day 2");
        plan.append(planned(clipAt(cardTree.root(), name), folder, name.toLower()));
    }
    // Day 2 exists beforehand while Day 1/MP4 has to be made by the run, so both ways of reaching
    // a folder are covered.
    destination.makeFolder(QStringLiteral("Day 2"));
    // The journal gets a tree of its own, as its file would otherwise be listed among the copies
    // when the destination is compared at the end.
    TestTree journalFolder;
    CopyJournal journal(journalFolder.path(QStringLiteral("journal.json")));
    Recorder recorder;
    const OffloadSummary summary = Offloader::run(OffloadJob{card(cardTree.root()), plan, destination.root(), 3},
                                                  recorder.progress(), recorder.record(), {}, &journal);
    EXPECT_EQ(summary, (OffloadSummary{40, 3, 0, false, {}}));

    // Each file's events, in order: start, its chunks, verifying, its record, end.
    qsizetype at = 0;
    qint64 bytesBefore = 0;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        const qint64 size = plan[i].clip.size;
        // std::get throws if the event at that place is a record, so an event out of order ends
        // the test instead of being misread.
        const auto progressAt = [&](qsizetype k) { return std::get<OffloadProgress>(recorder.events.at(k)); };
        ASSERT_TRUE(std::holds_alternative<OffloadProgress>(recorder.events.at(at)));
        // bytesTotal is taken from the event under test, so this comparison says nothing about the
        // total; it checks the position, the names and the bytes done before this file.
        EXPECT_EQ(progressAt(at), (OffloadProgress{i, 40, plan[i].clip.url.section(u'/', -1), plan[i].id(),
                                                    bytesBefore, progressAt(at).bytesTotal, 0, false}));
        ++at;
        // Walks through the expected chunk ends, the last one being the size itself. With 8 MiB
        // chunks, 9 MiB + 5 gives 8388608 and then 9437189; after that done becomes size + 1 and
        // the loop ends. A file of exactly 8 MiB gives one event and an empty file none.
        for (qint64 done = std::min(Copier::chunkSize, size); done <= size && size > 0;
             done = done == size ? size + 1 : std::min(done + Copier::chunkSize, size)) {
            EXPECT_EQ(progressAt(at).currentFileBytes, done);
            EXPECT_FALSE(progressAt(at).isVerifying);
            ++at;
        }
        EXPECT_TRUE(progressAt(at).isVerifying);
        ++at;
        const LedgerEntry entry = std::get<LedgerEntry>(recorder.events.at(at));
        EXPECT_EQ(entry.sourceRelativePath, plan[i].id());
        EXPECT_EQ(entry.destinationPath, destination.path(plan[i].relativePath()));
        EXPECT_EQ(entry.sha256, referenceDigest(plan[i].clip.url));
        EXPECT_EQ(entry.sha256, referenceDigest(entry.destinationPath));
        ++at;
        bytesBefore += size;
        EXPECT_EQ(progressAt(at), (OffloadProgress{i + 1, 40, plan[i].clip.url.section(u'/', -1), plan[i].id(),
                                                    bytesBefore, progressAt(at).bytesTotal, 0, false}));
        ++at;
    }
    // Every event has to be used up; one left over would mean a repeated or late callback that the
    // loop did not look at.
    EXPECT_EQ(at, recorder.events.size());
    QStringList expected;
    for (const PlannedFile &file : plan)
        expected.append(file.relativePath());
    expected.sort();
    EXPECT_EQ(filesBelow(destination.root()), expected) << "no partial file is left";
}

// A journal that cannot note a partial file fails that file, and nothing is created for it. The stub journal never
// fails; the test runs once the real one can.
TEST_F(OffloaderTest, AJournalThatCannotNoteAPartialFileFailsThatFileAndCreatesNothing)
{
    const QString blocked = destination.write(QStringLiteral("not-a-folder"), "a file where the journal's folder goes");
    // The parent of the journal's path is a regular file, so no file can be created there, not
    // even by root, whom folder permissions would not stop.
    CopyJournal journal(blocked + QStringLiteral("/journal.json"));
    {
        // A second journal on its own path does the trial, so the journal handed to the run has
        // not been used before.
        CopyJournal probe(blocked + QStringLiteral("/probe.json"));
        if (probe.partialStarting(destination.path(QStringLiteral("probe.orvel-partial"))).ok())
            GTEST_SKIP() << "this copy journal does not fail where its file cannot be written";
    }
    cardTree.write(QStringLiteral("A.MP4"), "a");
    // The copy goes to a separate tree, because the destination already holds the blocking file
    // and could not be compared with an empty list.
    TestTree out;
    Recorder recorder;
    const OffloadSummary summary = Offloader::run(
        OffloadJob{card(cardTree.root()), {planned(clipAt(cardTree.root(), QStringLiteral("A.MP4")), {}, QStringLiteral("a.mp4"))},
                   out.root(), 0},
        recorder.progress(), recorder.record(), {}, &journal);
    EXPECT_EQ(summary.copied, 0);
    EXPECT_EQ(summary.failed, 1);
    ASSERT_EQ(summary.failures.size(), 1);
    EXPECT_TRUE(summary.failures[0].startsWith(QStringLiteral("A.MP4: "))) << summary.failures[0].toStdString();
    EXPECT_EQ(filesBelow(out.root()), QStringList());
}

// Which flushes a copy's final name waits for, and which failed flush leaves it unrecorded.
TEST(OffloaderFolderFlushes, ANameWaitsForItsFolderAndForTheParentOfEveryFolderCreatedAboveIt)
{
    using FolderFlushes::Created;
    // The run created "2025" in the root and "2025/MP4" in it; "Old" existed.
    const QList<Created> unflushed{{QStringLiteral("2025"), QString()},
                                   {QStringLiteral("2025/MP4"), QStringLiteral("2025")}};
    // The final folders come first, in the given order and without the repeat. Then follow the
    // parents of the created folders: the root, written as an empty string, because it holds 2025,
    // and 2025 because it holds MP4. Old was not created and adds nothing beyond itself.
    EXPECT_EQ(FolderFlushes::needed({QStringLiteral("2025/MP4"), QStringLiteral("Old"), QStringLiteral("2025/MP4")},
                                    unflushed),
              (QStringList{QStringLiteral("2025/MP4"), QStringLiteral("Old"), QString(), QStringLiteral("2025")}));
    EXPECT_EQ(FolderFlushes::needed({QStringLiteral("Old")}, {}), QStringList{QStringLiteral("Old")});

    // waitsFor is the folder whose failed flush holds the name back. An empty string there means
    // the root, which is not the same as nullopt, where nothing holds it back.
    struct Case { const char *name; QString finalFolder; QSet<QString> failed; std::optional<QString> waitsFor; };
    // A new folder's entry is stored in its parent, so a copy in 2025/MP4 depends on the flush of
    // the root, of 2025 and of its own folder. Paths have to be matched by whole parts: 2025-B
    // begins with the text 2025 but does not lie below it, so a failed flush of the root does not
    // concern it.
    const Case cases[] = {
        {"all flushed", QStringLiteral("2025/MP4"), {}, std::nullopt},
        {"its own folder failed", QStringLiteral("2025/MP4"), {QStringLiteral("2025/MP4")}, QStringLiteral("2025/MP4")},
        {"the root, which holds a folder created above it", QStringLiteral("2025/MP4"), {QString()}, QString()},
        {"a parent of a created folder", QStringLiteral("2025/MP4"), {QStringLiteral("2025")}, QStringLiteral("2025")},
        {"an older folder's name does not wait for the new ones", QStringLiteral("Old"),
         {QString(), QStringLiteral("2025")}, std::nullopt},
        {"nor does a sibling of the created folder", QStringLiteral("2025-B"), {QString()}, std::nullopt},
        {"a folder below a created one waits for it", QStringLiteral("2025/MP4/Proxies"), {QStringLiteral("2025")},
         QStringLiteral("2025")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderFlushes::failedFor(c.finalFolder, unflushed, c.failed), c.waitsFor);
    }
}

// A destination that fills up during a run fails only the files that do not fit. A file that runs out of room gives
// it back before the next file is written; a file that met a full disk while an earlier failed file still held room is
// tried once more after that room is freed. Each file copied is verified and recorded with its source's digest, the
// one that does not fit fails with the system's sentence, and no partial file is left. Run many times over, since a
// failed file's room used to be freed only when the run came to it, while the next files were already being written.
TEST(OffloaderOnAFullDisk, OnlyWhatDoesNotFitFailsAndNothingPartialIsLeft)
{
    constexpr qint64 mib = 1024 * 1024;
    // When the two sizes differ, the file is rewritten after planning and has to fail as changed,
    // but only after its larger contents have taken up room on the disk.
    struct File
    {
        const char *name;
        qint64 plannedSize;
        qint64 sizeAtCopy; // what the card holds when the copy reads it
    };
    struct Case
    {
        const char *name;
        qint64 diskSize;
        QList<File> files;
        QString failure;
    };
    // In the first case A and B leave 2.5 of 4.5 MiB, too little for C's 4, and D still fits. In
    // the second the disk has 5.5 MiB: A's 1 and B's 3 leave 1.5, too little for C's 2.5. Once B
    // has failed and its room is free, A, C and D need only 4.5 and all must succeed.
    const QList<Case> cases{
        {"a file larger than the room left",
         mib * 9 / 2,
         {{"A.MP4", mib, mib}, {"B.MP4", mib, mib}, {"C.MP4", 4 * mib, 4 * mib}, {"D.MP4", mib, mib}},
         QStringLiteral("C.MP4: Couldn’t write c.mp4.orvel-partial: No space left on device.")},
        {"a file that met the room a failed file held",
         mib * 11 / 2,
         {{"A.MP4", mib, mib}, {"B.MP4", mib, 3 * mib}, {"C.MP4", mib * 5 / 2, mib * 5 / 2}, {"D.MP4", mib, mib}},
         QStringLiteral("B.MP4: B.MP4 changed while it was being copied.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            TestTree cardTree;
            QList<PlannedFile> plan;
            QStringList failed;
            for (const File &file : c.files) {
                const QString name = QString::fromLatin1(file.name);
                // plan.size() grows with each file, so the seeds differ between the files of a
                // round and between rounds. A copy mixed up with another file would have the wrong
                // digest.
                cardTree.writeRandom(name, file.plannedSize, quint32(round * 10 + plan.size() + 1));
                // Taken between the two writes, so the clip keeps the planned size while the card
                // may hold a larger file by the time of the copy.
                const Clip clip = clipAt(cardTree.root(), name);
                if (file.sizeAtCopy != file.plannedSize)
                    cardTree.writeRandom(name, file.sizeAtCopy, 99);
                plan.append(planned(clip, QStringLiteral("out"), name.toLower()));
            }
            // A new disk for each round, so that room taken in one round cannot decide the outcome
            // of the next.
            SmallTmpfs disk(c.diskSize);
            ORVEL_REQUIRE_TMPFS(disk);

            Recorder recorder;
            const OffloadSummary summary = Offloader::run(OffloadJob{card(cardTree.root()), plan, disk.root(), 0},
                                                          recorder.progress(), recorder.record());
            EXPECT_EQ(summary.copied, 3);
            EXPECT_EQ(summary.failed, 1);
            // Comparing the joined list as a whole also catches a second failure, and plain
            // strings are printed readably when they differ.
            EXPECT_EQ(summary.failures.join(u'\n').toStdString(), c.failure.toStdString());
            QStringList copies;
            for (const LedgerEntry &entry : recorder.entries()) {
                const QString source = cardTree.path(entry.sourceRelativePath);
                EXPECT_EQ(entry.sha256, referenceDigest(source)) << entry.sourceRelativePath.toStdString();
                EXPECT_EQ(referenceDigest(entry.destinationPath), entry.sha256) << entry.destinationPath.toStdString();
                copies.append(QDir(disk.root()).relativeFilePath(entry.destinationPath));
            }
            // The copies are not sorted first: they were recorded in plan order, and the names run
            // from A to D, so the list is already in order.
            EXPECT_EQ(filesBelow(disk.root()), copies) << "only the recorded copies are left";
            // Ends the rounds after the first failure instead of repeating the same output up to
            // 20 times. The failure state belongs to the whole test, so a later case then stops
            // after one round as well.
            if (testing::Test::HasFailure())
                break;
        }
    }
}
