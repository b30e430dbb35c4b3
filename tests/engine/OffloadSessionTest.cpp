#include "engine/OffloadSession.h"
#include "platform/DeviceWork.h"

#include "OffloadFixture.h"
#include "scanning/ClipCounts.h"
#include "scanning/Ledger.h"
#include "scanning/ScanningTestHelpers.h"
#include "support/ReferenceDigest.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OffloadFixture;

namespace {

class OffloadSessionTest : public ::testing::Test
{
protected:
    // A card with photos and videos, some of them offloaded before or with their copy gone.
    void SetUp() override
    {
        for (const char *name : {"DCIM/C0001.MP4", "DCIM/C0002.MP4", "DCIM/C0003.MP4", "DCIM/IMG_0001.JPG",
                                 "DCIM/C0001.XML", "AUDIO/ZOOM0001.WAV", "DCIM/OLD.MP4", "DCIM/OLD.JPG",
                                 "DCIM/GONE.MP4"}) {
            cardTree.writeRandom(QString::fromLatin1(name), 1000 + qHash(QString::fromLatin1(name)) % 500);
        }
        inventory.newClips = clips({"DCIM/C0001.MP4", "DCIM/C0001.XML", "DCIM/C0002.MP4", "DCIM/C0003.MP4",
                                    "DCIM/IMG_0001.JPG", "AUDIO/ZOOM0001.WAV"});
        inventory.offloaded = clips({"DCIM/OLD.JPG", "DCIM/OLD.MP4"});
        inventory.missing = clips({"DCIM/GONE.MP4"});
        ledger = std::make_shared<Ledger>(ledgerFolder.path(QStringLiteral("Orvel/ledger.json")));
    }

    QList<Clip> clips(std::initializer_list<const char *> names) const
    {
        QList<Clip> result;
        for (const char *name : names)
            result.append(clipAt(cardTree.root(), QString::fromLatin1(name)));
        return result;
    }

    std::shared_ptr<OffloadSession> makeSession(const OffloadSession::Durations &durations = {}) const
    {
        return OffloadSession::create(card(cardTree.root()), inventory, durations);
    }

    QList<PlannedFile> planOf(const QList<Clip> &toCopy) const
    {
        QList<PlannedFile> plan;
        for (const Clip &clip : toCopy)
            plan.append(planned(clip, QStringLiteral("2025"), clip.relativePath.section(u'/', -1)));
        return plan;
    }

    static bool waitForFinish(const OffloadSession &session)
    {
        return waitUntil([&] { return session.phase() == OffloadSession::Phase::finished; }, HangLimit::copyMsecs);
    }

    QByteArray ledgerFile() const
    {
        QFile file(ledgerFolder.path(QStringLiteral("Orvel/ledger.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestTree cardTree;
    TestTree destination;
    TestTree ledgerFolder;
    CardInventory inventory;
    std::shared_ptr<Ledger> ledger;
};

} // namespace

TEST_F(OffloadSessionTest, NewSessionHoldsTheSelectionOfTheDefaultChoices)
{
    auto session = makeSession();
    EXPECT_EQ(session->phase(), OffloadSession::Phase::ready);
    EXPECT_EQ(session->includedCategories().size(), 4);
    EXPECT_EQ(session->reoffloadMode(), ReoffloadMode::off);
    EXPECT_EQ(session->shortRule(), (ShortClipRule{false, 5.0}));
    EXPECT_EQ(session->fileRules(), FileRules::standard());
    EXPECT_EQ(session->newClips(), inventory.newClips);
    EXPECT_EQ(session->alreadyOffloadedCount(), 2);
    EXPECT_EQ(session->missingCopyCount(), 1);
    EXPECT_EQ(session->outsideDatesCount(), 0);
    EXPECT_EQ(ClipCounts::copiedInCategories(session->inventory(), session->includedCategories()), 3);
    EXPECT_EQ(ClipCounts::inCategories(session->inventory().missing, session->includedCategories()), 1);
    EXPECT_EQ(session->progress(), OffloadProgress{});
    EXPECT_FALSE(session->plan().has_value());
    EXPECT_FALSE(session->summary().has_value());
    qint64 bytes = 0;
    for (const Clip &clip : inventory.newClips)
        bytes += clip.size;
    EXPECT_EQ(ClipCounts::bytes(session->newClips()), bytes);
    const QHash<MediaCategory, qint64> counts{
        {MediaCategory::video, 3}, {MediaCategory::photo, 1}, {MediaCategory::audio, 1}, {MediaCategory::other, 1}};
    EXPECT_EQ(ClipCounts::byCategory(session->newClips()), counts);
}

TEST_F(OffloadSessionTest, ChoicesRecomputeAsTheirRulesSay)
{
    auto session = makeSession();
    QSignalSpy recomputed(session.get(), &OffloadSession::newClipsChanged);
    QSignalSpy rulesPublished(session.get(), &OffloadSession::fileRulesChanged);

    // Equal values publish nothing and leave the selection as it is.
    session->setIncludedCategories(session->includedCategories());
    session->setFileRules(FileRules::standard());
    session->setDateFilter(session->dateFilter());
    session->setProjectInput(QString());
    session->setCardRemoved(false);
    EXPECT_EQ(rulesPublished.count(), 0);
    EXPECT_EQ(recomputed.count(), 0);
    FileRules rules = FileRules::standard();
    rules.ignorePatterns.append(QStringLiteral("*.wav"));
    session->setFileRules(rules);
    EXPECT_EQ(rulesPublished.count(), 1);
    EXPECT_EQ(recomputed.count(), 0) << "no new clip is a .wav: the selection did not change";
    session->setProjectInput(QStringLiteral("Trip"));
    EXPECT_EQ(recomputed.count(), 0);

    session->setIncludedCategories({MediaCategory::video});
    session->setIncludedCategories({MediaCategory::video});
    EXPECT_EQ(recomputed.count(), 1);
    EXPECT_EQ(relativePathsOf(session->newClips()),
              (QStringList{QStringLiteral("DCIM/C0001.MP4"), QStringLiteral("DCIM/C0002.MP4"),
                           QStringLiteral("DCIM/C0003.MP4")}));
    EXPECT_TRUE(ClipCounts::byCategory(session->newClips()).contains(MediaCategory::video));
    EXPECT_FALSE(ClipCounts::byCategory(session->newClips()).contains(MediaCategory::photo));
    EXPECT_EQ(ClipCounts::copiedInCategories(session->inventory(), session->includedCategories()), 2)
        << "the missing video counts as offloaded once";
    EXPECT_EQ(ClipCounts::inCategories(session->inventory().missing, session->includedCategories()), 1);
    session->setIncludedCategories({});
    EXPECT_TRUE(ClipCounts::byCategory(session->newClips()).isEmpty());
    EXPECT_EQ(ClipCounts::bytes(session->newClips()), 0);

    session->setIncludedCategories({MediaCategory::video, MediaCategory::photo});
    session->toggleReoffload(inventory.offloaded[0]);
    EXPECT_EQ(session->reoffloadingIDs(), QSet<QString>{QStringLiteral("DCIM/OLD.JPG")});
    EXPECT_EQ(session->newClips().last().relativePath, QStringLiteral("DCIM/OLD.JPG"));
    session->toggleReoffload(inventory.offloaded[0]);
    EXPECT_TRUE(session->reoffloadingIDs().isEmpty());
}

TEST_F(OffloadSessionTest, ShortClipsAndTheirInclusion)
{
    const OffloadSession::Durations durations{
        {QStringLiteral("DCIM/C0001.MP4"), 1.0}, {QStringLiteral("DCIM/C0002.MP4"), 2.0},
        {QStringLiteral("DCIM/C0003.MP4"), 5.0}, {QStringLiteral("DCIM/GONE.MP4"), 0.5},
        {QStringLiteral("DCIM/IMG_0001.JPG"), 1.0}};
    auto session = makeSession(durations);
    const Clip &c1 = inventory.newClips[0];
    const Clip &c2 = inventory.newClips[2];
    const Clip &c3 = inventory.newClips[3];
    EXPECT_FALSE(session->isShortClip(c1)) << "the rule is off";
    session->setShortRule({true, 5.0});
    EXPECT_TRUE(session->isShortClip(c1));
    EXPECT_TRUE(session->isShortClip(c2));
    EXPECT_FALSE(session->isShortClip(c3)) << "exactly the threshold is copied";
    EXPECT_FALSE(session->isShortClip(inventory.missing[0])) << "not new";
    EXPECT_FALSE(session->isShortClip(inventory.newClips[4])) << "a photo";
    EXPECT_FALSE(session->isShortClip(inventory.newClips[5])) << "no known duration";
    EXPECT_EQ(session->duration(c1), 1.0);
    EXPECT_EQ(session->duration(inventory.newClips[5]), std::nullopt);

    EXPECT_EQ(session->skippedShort().clips, (QList<Clip>{c1, c2}));
    EXPECT_TRUE(session->skippedShort().ids.contains(QStringLiteral("DCIM/C0001.XML"))) << "its sidecar stays too";
    EXPECT_FALSE(session->newClips().contains(c1));

    session->setIncludeAllShort(true);
    EXPECT_TRUE(session->newClips().contains(c1));
    session->toggleIncludeShort(c1);
    EXPECT_FALSE(session->includeAllShort());
    EXPECT_EQ(session->includedShortIDs(), QSet<QString>{c2.relativePath});
    EXPECT_FALSE(session->newClips().contains(c1));
    EXPECT_TRUE(session->newClips().contains(c2));
    session->toggleIncludeShort(c2);
    session->toggleIncludeShort(c2);
    EXPECT_EQ(session->includedShortIDs(), QSet<QString>{c2.relativePath});

    FileRules mp4AsProxy = FileRules::standard();
    mp4AsProxy.proxyExtensions.append(QStringLiteral("mp4"));
    session->setFileRules(mp4AsProxy);
    EXPECT_FALSE(session->isShortClip(c1)) << "a proxy is never short by its own duration";

    auto odd = makeSession({{c1.relativePath, -1.0}, {c2.relativePath, std::nan("")}, {c3.relativePath, 0.0}});
    odd->setShortRule({true, 5.0});
    EXPECT_FALSE(odd->isShortClip(c1));
    EXPECT_FALSE(odd->isShortClip(c2));
    EXPECT_TRUE(odd->isShortClip(c3)) << "zero counts";
}

TEST_F(OffloadSessionTest, OffloadsRecordsEveryCopyAndFinishesOnce)
{
    auto session = makeSession();
    int finishedCalls = 0;
    std::optional<OffloadSummary> handedOver;
    QList<OffloadSession::Phase> phasesAtSummary;
    QObject::connect(session.get(), &OffloadSession::summaryChanged, [&] { phasesAtSummary.append(session->phase()); });
    session->setOnFinished([&](const OffloadSummary &summary) {
        ++finishedCalls;
        handedOver = summary;
        EXPECT_FALSE(ledger->hasUnsavedChanges()) << "flushed before the end is published";
    });

    const QList<PlannedFile> plan = planOf(session->newClips());
    session->start(plan, destination.root(), ledger);
    EXPECT_EQ(session->phase(), OffloadSession::Phase::running);
    EXPECT_EQ(session->plan(), plan);
    EXPECT_TRUE(session->startedAt().has_value());
    EXPECT_EQ(session->progress().filesTotal, plan.size());
    EXPECT_EQ(session->progress().bytesTotal, ClipCounts::bytes(session->newClips()));
    // Frozen: choices are stored but the selection stays, and a second start is ignored.
    session->setIncludedCategories({MediaCategory::photo});
    EXPECT_EQ(session->includedCategories(), QSet<MediaCategory>{MediaCategory::photo});
    EXPECT_EQ(session->newClips(), inventory.newClips);
    session->start(planOf(inventory.offloaded), destination.root(), ledger);
    EXPECT_EQ(session->plan(), plan);

    ASSERT_TRUE(waitForFinish(*session));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(phasesAtSummary, QList<OffloadSession::Phase>{OffloadSession::Phase::running});
    const OffloadSummary expected{qint64(plan.size()), 3, 0, false, {}};
    EXPECT_EQ(session->summary(), expected);
    EXPECT_EQ(handedOver, expected);
    EXPECT_EQ(session->progress().filesDone, plan.size());
    EXPECT_EQ(session->progress().bytesDone, session->progress().bytesTotal);

    const QList<LedgerEntry> recorded = ledger->entries();
    ASSERT_EQ(recorded.size(), plan.size());
    QStringList paths;
    for (int i = 0; i < plan.size(); ++i) {
        const LedgerEntry &entry = recorded[i];
        EXPECT_EQ(entry.sourceRelativePath, plan[i].clip.relativePath);
        EXPECT_EQ(entry.destinationPath, destination.path(QStringLiteral("2025/") + plan[i].fileName));
        EXPECT_EQ(entry.sha256, referenceDigest(entry.destinationPath));
        paths.append(entry.destinationPath);
    }
    EXPECT_EQ(session->copiedPaths(), paths);
    EXPECT_EQ(session->verifiedIDs().size(), plan.size());
    EXPECT_FALSE(ledger->hasUnsavedChanges());
    EXPECT_EQ(QJsonDocument::fromJson(ledgerFile()).array().size(), plan.size()) << "every record reached the file";

    // Finished is final.
    session->start(plan, destination.root(), ledger);
    session->cancel();
    session->setIncludedCategories({});
    EXPECT_EQ(session->phase(), OffloadSession::Phase::finished);
    EXPECT_EQ(session->newClips(), inventory.newClips);
    EXPECT_EQ(finishedCalls, 1);
}

TEST_F(OffloadSessionTest, StartWithoutFilesOrCancelBeforeStartChangesNothing)
{
    auto session = makeSession();
    session->cancel();
    session->start({}, destination.root(), ledger);
    EXPECT_EQ(session->phase(), OffloadSession::Phase::ready);
    EXPECT_FALSE(session->plan().has_value());
    EXPECT_EQ(session->progress(), OffloadProgress{});
}

TEST_F(OffloadSessionTest, CancelEndsTheRunLikeAnyOtherAndKeepsWhatWasVerified)
{
    // The second source is a pipe: its copy waits inside the copier until the test has asked to cancel.
    TestTree pipeCard;
    pipeCard.write(QStringLiteral("A.MP4"), "first");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeCard.path(QStringLiteral("B.MP4"))).constData(), 0600), 0);
    pipeCard.write(QStringLiteral("C.MP4"), "third");
    QList<PlannedFile> plan;
    for (const char *name : {"A.MP4", "B.MP4", "C.MP4"})
        plan.append(planned(clipAt(pipeCard.root(), QString::fromLatin1(name)), {}, QString::fromLatin1(name)));

    // Should an assertion end the test early, a copy still waiting on the pipe is let go.
    const auto releasePipe = qScopeGuard([&] {
        const int fd = ::open(QFile::encodeName(pipeCard.path(QStringLiteral("B.MP4"))).constData(),
                              O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });

    auto session = makeSession();
    int finishedCalls = 0;
    session->setOnFinished([&](const OffloadSummary &) { ++finishedCalls; });
    session->start(plan, destination.root(), ledger);
    ASSERT_TRUE(waitUntil([&] { return session->progress().currentID == QLatin1String("B.MP4"); }));
    session->cancel();
    session->cancel();
    {
        // Opening the pipe lets the copy go on; it meets the stop request at once. Nothing is written, since the
        // copy may already have let go of its end.
        QFile pipe(pipeCard.path(QStringLiteral("B.MP4")));
        ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(waitForFinish(*session));
    EXPECT_EQ(session->summary(), (OffloadSummary{1, 3, 0, true, {}}));
    EXPECT_EQ(finishedCalls, 1);
    ASSERT_EQ(ledger->entries().size(), 1);
    EXPECT_EQ(ledger->entries()[0].sourceRelativePath, QStringLiteral("A.MP4"));
    EXPECT_EQ(session->copiedPaths(), QStringList{destination.path(QStringLiteral("A.MP4"))});
    EXPECT_EQ(session->verifiedIDs(), QSet<QString>{QStringLiteral("A.MP4")});
    EXPECT_FALSE(ledger->hasUnsavedChanges());
    EXPECT_EQ(QDir(destination.root()).entryList(QDir::Files), QStringList{QStringLiteral("A.MP4")});
}

TEST_F(OffloadSessionTest, DroppedWhileRunningTheCopyStillEndsAndEveryRecordLands)
{
    auto session = makeSession();
    const QList<PlannedFile> plan = planOf(session->newClips());
    int finishedCalls = 0;
    session->setOnFinished([&](const OffloadSummary &) { ++finishedCalls; });
    QPointer<OffloadSession> watched(session.get());
    session->start(plan, destination.root(), ledger);
    session.reset();
    ASSERT_FALSE(watched.isNull()) << "the running copy holds the session";

    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(ledger->entries().size(), plan.size());
    EXPECT_FALSE(ledger->hasUnsavedChanges());
    EXPECT_EQ(QJsonDocument::fromJson(ledgerFile()).array().size(), plan.size());
}

TEST_F(OffloadSessionTest, UnreadableSourceIsAFailureLineWhileTheRestIsCopied)
{
    auto session = makeSession();
    QList<PlannedFile> plan = planOf(session->newClips());
    QFile::remove(plan[1].clip.url);
    session->start(plan, destination.root(), ledger);
    ASSERT_TRUE(waitForFinish(*session));
    EXPECT_EQ(session->summary()->copied, plan.size() - 1);
    EXPECT_EQ(session->summary()->failed, 1);
    ASSERT_EQ(session->summary()->failures.size(), 1);
    EXPECT_TRUE(session->summary()->failures[0].startsWith(plan[1].clip.relativePath + QStringLiteral(": ")));
    EXPECT_FALSE(session->verifiedIDs().contains(plan[1].clip.relativePath));
    EXPECT_EQ(ledger->entries().size(), plan.size() - 1);
}

// Owned by shared pointers, a session can be given no parent that would delete it a second time.
template<typename T>
concept TakesAParent = requires(T &object, QObject *owner) { object.setParent(owner); };
static_assert(TakesAParent<QObject> && !TakesAParent<OffloadSession>);

// Quitting: the main event loop has returned, so nothing posted to it runs any more. The run is cancelled and waited
// for, and every copy it verified is in the ledger file all the same.
TEST_F(OffloadSessionTest, RecordsLandWithoutTheMainEventLoop)
{
    TestTree pipeCard;
    pipeCard.write(QStringLiteral("A.MP4"), "first");
    pipeCard.write(QStringLiteral("B.MP4"), "second");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeCard.path(QStringLiteral("C.MP4"))).constData(), 0600), 0);
    QList<PlannedFile> plan;
    for (const char *name : {"A.MP4", "B.MP4", "C.MP4"})
        plan.append(planned(clipAt(pipeCard.root(), QString::fromLatin1(name)), {}, QString::fromLatin1(name)));

    auto session = makeSession();
    session->start(plan, destination.root(), ledger);
    // From here on no event is processed. The copy of C waits on its pipe until the cancel below lets it go.
    QFile pipe(pipeCard.path(QStringLiteral("C.MP4")));
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly)); // returns once the copy has opened C: A is copied
    // The run decides about A on its own thread, after the copy: a cancel before it has committed A would rightly
    // drop A. The ledger is asked directly, on this thread, so no event is processed while waiting.
    const QDeadlineTimer recordedA(HangLimit::copyMsecs);
    while (ledger->count() == 0 && !recordedA.hasExpired())
        std::this_thread::yield();
    ASSERT_GE(ledger->count(), 1) << "A was never recorded";
    session->cancel();
    pipe.close();
    // The run is the only job of any pool here: once none runs, it has ended and its records are on disk.
    ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer(HangLimit::copyMsecs)));

    EXPECT_EQ(session->phase(), OffloadSession::Phase::running) << "the end is applied by the event loop, not here";
    // B may have been verified before the stop or given up with C; either way the file holds exactly what is there.
    const QList<LedgerEntry> recorded = Ledger(ledgerFolder.path(QStringLiteral("Orvel/ledger.json"))).entries();
    ASSERT_FALSE(recorded.isEmpty());
    EXPECT_EQ(recorded[0].sourceRelativePath, QStringLiteral("A.MP4"));
    QStringList recordedNames;
    for (const LedgerEntry &entry : recorded)
        recordedNames.append(QFileInfo(entry.destinationPath).fileName());
    EXPECT_EQ(QDir(destination.root()).entryList(QDir::Files), recordedNames);
}

// A run of many small files reports faster than a busy window takes answers in. Whatever it has reported waits as one
// answer, not one per step: the answers of others (a picture, a folder listing) are never queued behind thousands of
// the run's, and the window, once it turns, hears every verified copy in the order of the plan and where the run
// stands.
TEST_F(OffloadSessionTest, ARunFasterThanTheWindowKeepsOneAnswerWaitingAndLosesNothing)
{
    TestTree manyCard;
    QList<PlannedFile> plan;
    QStringList ids;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("DSC%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        manyCard.writeRandom(name, 2000 + i, quint32(i + 1));
        plan.append(planned(clipAt(manyCard.root(), name), {}, name));
        ids.append(plan.last().clip.relativePath);
    }
    auto session = makeSession();
    QSignalSpy verifiedChanges(session.get(), &OffloadSession::verifiedIDsChanged);
    QStringList verifiedInOrder;
    QObject::connect(session.get(), &OffloadSession::copiedPathsChanged, [&] {
        verifiedInOrder.clear();
        for (const QString &path : session->copiedPaths())
            verifiedInOrder.append(QFileInfo(path).fileName());
    });
    const int before = DeviceWork::waitingAnswers();
    session->start(plan, destination.root(), ledger);
    // Whichever way the test ends, the run has ended before the card's files go: a test that gives up must not leave
    // its run reading a card it removes.
    const auto awaitRun = qScopeGuard([&] {
        session->cancel();
        (void)DeviceWork::waitForAllJobs(QDeadlineTimer(HangLimit::copyMsecs));
    });
    // No event is processed until the run has ended. The ledger, which the run fills from its own thread, is asked
    // on this one; once every copy is recorded, the run is the only job of any pool here.
    const QDeadlineTimer recorded(HangLimit::copyMsecs);
    while (ledger->count() < plan.size() && !recorded.hasExpired())
        std::this_thread::yield();
    ASSERT_EQ(ledger->count(), plan.size()) << "the copies were still being recorded when the wait ended as a hang";
    ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer(HangLimit::copyMsecs))) << "the run never ended";
    EXPECT_LE(DeviceWork::waitingAnswers() - before, 2) << "the run's reports and its end";

    ASSERT_TRUE(waitForFinish(*session));
    QStringList names;
    for (const PlannedFile &file : plan)
        names.append(file.fileName);
    EXPECT_EQ(verifiedInOrder, names);
    EXPECT_EQ(session->verifiedIDs(), QSet<QString>(ids.begin(), ids.end()));
    EXPECT_GE(verifiedChanges.count(), 1);
    EXPECT_EQ(session->progress().filesDone, plan.size());
    EXPECT_EQ(session->summary()->copied, plan.size());
}

// A destination kept as "/x/Footage/" by a preset or a favourite: the copies are recorded as cleanly spelt paths, and
// a name an earlier run recorded there as "/x/Footage//2025/C0001.MP4", its copy culled since, stays that copy's.
TEST_F(OffloadSessionTest, ADestinationWithATrailingSlashRecordsCleanPathsAndKeepsTheNamesRecordedThroughIt)
{
    LedgerEntry culled;
    culled.sourceKey = QStringLiteral("OTHERCARD|DCIM/C0001.MP4|1200|1714564800");
    culled.cardName = QStringLiteral("OTHER");
    culled.sourceRelativePath = QStringLiteral("DCIM/C0001.MP4");
    culled.destinationPath = destination.root() + QStringLiteral("//2025/C0001.MP4");
    culled.size = 1200;
    culled.sha256 = QString(64, u'0');
    culled.offloadedAt = QDateTime::currentDateTimeUtc().addDays(-3);
    ledger->add(culled, false);

    auto session = makeSession();
    const QList<PlannedFile> plan = planOf(clips({"DCIM/C0001.MP4", "DCIM/C0002.MP4"}));
    session->start(plan, destination.root() + u'/', ledger);
    ASSERT_TRUE(waitForFinish(*session));
    ASSERT_EQ(session->summary()->copied, 2);

    const QList<LedgerEntry> recorded = ledger->entries();
    ASSERT_EQ(recorded.size(), 3);
    for (const LedgerEntry &entry : recorded.mid(1)) {
        EXPECT_FALSE(entry.destinationPath.contains(QStringLiteral("//"))) << entry.destinationPath.toStdString();
        EXPECT_TRUE(entry.destinationPath.startsWith(destination.path(QStringLiteral("2025/"))))
            << entry.destinationPath.toStdString();
    }
    EXPECT_NE(QFileInfo(recorded[1].destinationPath).fileName(), QStringLiteral("C0001.MP4"))
        << "the new card's file took the name recorded for the other card's culled copy";
    EXPECT_EQ(recorded[2].destinationPath, destination.path(QStringLiteral("2025/C0002.MP4")));
}
