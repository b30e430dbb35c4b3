#include "engine/Offloader.h"

#include "OffloadFixture.h"
#include "support/ReferenceDigest.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <variant>

using namespace OffloadFixture;

namespace {

// Everything a run hands out, in the order it happened.
struct Recorder
{
    QList<std::variant<OffloadProgress, LedgerEntry>> events;
    std::function<void(const OffloadProgress &)> onProgress;

    Offloader::ProgressCallback progress()
    {
        return [this](const OffloadProgress &p) {
            events.append(p);
            if (onProgress)
                onProgress(p);
        };
    }
    Offloader::RecordCallback record()
    {
        return [this](const LedgerEntry &e) { events.append(e); };
    }
    QList<LedgerEntry> entries() const
    {
        QList<LedgerEntry> result;
        for (const auto &event : events) {
            if (const auto *entry = std::get_if<LedgerEntry>(&event))
                result.append(*entry);
        }
        return result;
    }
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

class OffloaderTest : public ::testing::Test
{
protected:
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
    Recorder recorder;
    EXPECT_EQ(Offloader::run(job({}, 4), recorder.progress(), recorder.record()),
              (OffloadSummary{0, 4, 0, false, {}}));

    cardTree.write(QStringLiteral("DCIM/A.MP4"), "a");
    std::stop_source stop;
    stop.request_stop();
    const auto plan = QList<PlannedFile>{planned(clipAt(cardTree.root(), QStringLiteral("DCIM/A.MP4")), {}, QStringLiteral("a.mp4"))};
    EXPECT_EQ(Offloader::run(job(plan, 2), recorder.progress(), recorder.record(), stop.get_token()),
              (OffloadSummary{0, 2, 0, true, {}}));
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destination.path(QStringLiteral("a.mp4"))));
}

TEST_F(OffloaderTest, CopiesEveryFileRecordsItAndReportsInOrder)
{
    cardTree.writeRandom(QStringLiteral("DCIM/100/C0001.MP4"), 9 * 1024 * 1024, 1); // two chunks
    cardTree.writeRandom(QStringLiteral("DCIM/100/C0001.XML"), 700, 2);
    cardTree.write(QStringLiteral("EMPTY.WAV"), {});
    const QList<PlannedFile> plan{
        planned(clipAt(cardTree.root(), QStringLiteral("DCIM/100/C0001.MP4")), QStringLiteral("2025/MP4"),
                QStringLiteral("Trip_0001.mp4")),
        planned(clipAt(cardTree.root(), QStringLiteral("DCIM/100/C0001.XML")), QStringLiteral("2025/Sidecars"),
                QStringLiteral("Trip_0001.xml")),
        planned(clipAt(cardTree.root(), QStringLiteral("EMPTY.WAV")), QString(), QStringLiteral("empty.wav")),
    };
    Recorder recorder;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const OffloadSummary summary = Offloader::run(job(plan, 1), recorder.progress(), recorder.record());
    EXPECT_EQ(summary, (OffloadSummary{3, 1, 0, false, {}}));

    const QList<LedgerEntry> entries = recorder.entries();
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PlannedFile &file = plan[i];
        const LedgerEntry &entry = entries[i];
        const QString expectedPath = file.folder.isEmpty() ? destination.path(file.fileName)
                                                           : destination.path(file.folder + u'/' + file.fileName);
        EXPECT_EQ(entry.destinationPath, expectedPath);
        EXPECT_EQ(entry.sourceKey, file.clip.ledgerKey(QStringLiteral("1234-ABCD")));
        EXPECT_EQ(entry.cardName, QStringLiteral("CARD"));
        EXPECT_EQ(entry.sourceRelativePath, file.clip.relativePath);
        EXPECT_EQ(entry.size, file.clip.size);
        EXPECT_EQ(entry.sha256, referenceDigest(expectedPath));
        EXPECT_EQ(entry.sha256, referenceDigest(file.clip.url));
        EXPECT_GE(entry.offloadedAt, before);
    }
    EXPECT_EQ(entries[2].sha256, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));

    // Start, two chunks, verify, record, end; start, one chunk, verify, record, end; the empty file has no chunk.
    const qint64 big = plan[0].clip.size, small = plan[1].clip.size, total = big + small;
    const auto p = [&](qint64 done, QString file, QString id, qint64 bytes, qint64 current, bool verifying) {
        return OffloadProgress{done, 3, file, id, bytes, total, current, verifying};
    };
    const QString mp4 = QStringLiteral("C0001.MP4"), xml = QStringLiteral("C0001.XML"), wav = QStringLiteral("EMPTY.WAV");
    const QString mp4ID = plan[0].clip.relativePath, xmlID = plan[1].clip.relativePath, wavID = QStringLiteral("EMPTY.WAV");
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

TEST_F(OffloaderTest, NameTakenAfterPlanningIsCopiedUnderTheNextFreeNameAndRecordedThere)
{
    cardTree.write(QStringLiteral("DCIM/C0001.MP4"), "new bytes");
    const auto plan = QList<PlannedFile>{planned(clipAt(cardTree.root(), QStringLiteral("DCIM/C0001.MP4")),
                                                 QStringLiteral("Day"), QStringLiteral("C0001.MP4"))};
    destination.write(QStringLiteral("Day/C0001.MP4"), "someone else's file");
    destination.write(QStringLiteral("Day/C0001_2.MP4.orvel-partial"), "a copy in progress");

    Recorder recorder;
    EXPECT_EQ(Offloader::run(job(plan), recorder.progress(), recorder.record()), (OffloadSummary{1, 0, 0, false, {}}));
    ASSERT_EQ(recorder.entries().size(), 1);
    EXPECT_EQ(recorder.entries()[0].destinationPath, destination.path(QStringLiteral("Day/C0001_3.MP4")));
    QFile kept(destination.path(QStringLiteral("Day/C0001.MP4")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(referenceDigest(destination.path(QStringLiteral("Day/C0001_3.MP4"))), referenceDigest(plan[0].clip.url));
}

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
    QFile::remove(plan[3].clip.url);

    Recorder recorder;
    const OffloadSummary summary = Offloader::run(job(plan), recorder.progress(), recorder.record());
    EXPECT_EQ(summary.copied, 2);
    EXPECT_EQ(summary.failed, 2);
    EXPECT_FALSE(summary.cancelled);
    ASSERT_EQ(summary.failures.size(), 2);
    EXPECT_TRUE(summary.failures[0].startsWith(QStringLiteral("B.MP4: "))) << summary.failures[0].toStdString();
    EXPECT_TRUE(summary.failures[1].startsWith(QStringLiteral("D.MP4: "))) << summary.failures[1].toStdString();
    EXPECT_GT(summary.failures[0].size(), 8);
    EXPECT_EQ(recorder.entries().size(), 2);
    // A failed file still closes with its planned bytes counted as done.
    const OffloadProgress last = recorder.progresses().last();
    EXPECT_EQ(last.filesDone, 4);
    EXPECT_EQ(last.bytesDone, 10);
    EXPECT_FALSE(QFileInfo::exists(destination.path(QStringLiteral("out/d.mp4.orvel-partial"))));
}

TEST_F(OffloaderTest, FileThatGrewAfterPlanningCountsItsPlannedBytes)
{
    cardTree.write(QStringLiteral("A.MP4"), "12345");
    Clip clip = clipAt(cardTree.root(), QStringLiteral("A.MP4"));
    cardTree.write(QStringLiteral("A.MP4"), "1234567890");
    Recorder recorder;
    Offloader::run(job({planned(clip, {}, QStringLiteral("a.mp4"))}), recorder.progress(), recorder.record());
    const QList<OffloadProgress> progresses = recorder.progresses();
    EXPECT_EQ(progresses[1].bytesDone, 10) << "a chunk counts what it moved";
    EXPECT_EQ(progresses.last().bytesDone, 5);
    EXPECT_EQ(progresses.last().bytesTotal, 5);
}

TEST_F(OffloaderTest, StopDuringACopyEndsTheRunWithoutCountingThatFile)
{
    cardTree.write(QStringLiteral("A.MP4"), "a");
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
        if (p.currentID == QLatin1String("B.MP4") && p.currentFileBytes > 0)
            stop.request_stop();
    };
    const OffloadSummary summary = Offloader::run(job(plan, 3), recorder.progress(), recorder.record(), stop.get_token());
    EXPECT_EQ(summary, (OffloadSummary{1, 3, 0, true, {}}));
    EXPECT_EQ(recorder.entries().size(), 1);
    EXPECT_FALSE(recorder.progresses().last().isVerifying);
    EXPECT_EQ(recorder.progresses().last().filesDone, 1) << "no closing call for the stopped file";
    EXPECT_EQ(QDir(destination.root()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp4")});
}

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
