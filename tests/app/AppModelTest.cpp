/*
 * Exercises the application model from outside: cards are mounted and unmounted, settings changed
 * and offloads run, and the tests then read what the controllers, the ledger and the recorded
 * windows show. The first test builds its model through makeModel with parts it prepares itself;
 * the others use a ModelRig, whose mounts, reader, ejector and windows the test drives. A mount
 * usually leads to a selection, then a scan, then a session that describes the card. Selection
 * changes are checked directly after the call that causes them, while scans, copies and ejects
 * finish later and must be waited for before their results are read.
 */
#include "ControllerFixture.h"
#include "app/MakeModel.h"
#include "app/ModelFixture.h"
#include "app/onboarding/OnboardingApplier.h"
#include "scanning/LedgerEntry.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Builds a ledger entry whose key starts with the card's identity, followed by the path, the size
// and the date part. For example, entryFor("A", "X.JPG") gets the key "A|X.JPG|1|nodate". The 1 in
// the key and the size field have to agree, and the tests tell cards apart by the section before
// the first bar.
LedgerEntry entryFor(const QString &identity, const QString &relativePath, const QString &copy = QStringLiteral("/x"))
{
    return LedgerEntry{identity + u'|' + relativePath + QStringLiteral("|1|nodate"), QStringLiteral("CARD"),
                       relativePath, copy, 1, QString(64, u'0'), QDateTime::currentDateTimeUtc()};
}

} // namespace

// GoogleTest picks this overload up by its name and signature, so a failed comparison of two
// CardChoices prints readable text instead of raw bytes.
static void PrintTo(const CardChoices &choices, std::ostream *out)
{
    // The marked files are copied into a list and sorted, so equal choices print the same text
    // whatever order their container iterates in.
    QStringList marked(choices.reoffloadIDs.cbegin(), choices.reoffloadIDs.cend());
    marked.sort();
    *out << "re-offload " << choices.reoffload.rawValue().toStdString() << ", marked {"
         << marked.join(u',').toStdString() << "}, short clips " << choices.includedShortIDs.size()
         << (choices.includeAllShort ? " and all" : "");
}

// Prepares an older ledger and a saved default favorite on disk, then lets one makeModel call do
// the whole start. The expectations afterwards show which step must have come before which: an
// empty ledger would mean it was loaded too early, a listed card that the watcher did not yet know
// the destination.
TEST(AppModelConstruction, TheEarlierProductIsTakenOverBeforeTheStoresLoadAndTheWatcherStartsLast)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    // The earlier product left a ledger with one verified copy.
    const QString legacy = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Pimbrook");
    QDir().mkpath(legacy);
    Ledger old(legacy + QStringLiteral("/ledger.json"));
    old.add(entryFor(QStringLiteral("OLD"), QStringLiteral("A.MP4")), false);
    // The model reads the old ledger from disk, so the file has to be written completely before
    // makeModel runs.
    ASSERT_TRUE(old.waitForSaved());

    // The default favorite lies on a card that is already mounted: the watcher must know the destination chosen at
    // launch before it lists the card, or it would offer the destination's own drive as a card.
    QTemporaryDir data;
    // This store only fills destinations.json. The model gets a second store on the same path
    // further down and learns of the favorite from the file.
    DestinationStore seeded(data.path() + QStringLiteral("/destinations.json"));
    QDir().mkpath(card.root() + QStringLiteral("/Footage"));
    const FavoriteDestination onCard = seeded.add(card.root() + QStringLiteral("/Footage"));
    seeded.setDefault(onCard.id);

    DefaultsStore defaults(data.path() + QStringLiteral("/Orvel.conf"));
    // The card is added before the watcher starts, so it counts as one that was mounted at launch
    // and not as a new arrival.
    auto source = std::make_unique<ModelMountSource>();
    source->add(card.root(), QStringLiteral("CARD"));
    bool storesWereThereAtStart = false;
    // The watcher takes ownership of the source below. Moving the unique_ptr leaves the object
    // where it is, so this plain pointer stays usable for as long as the watcher lives.
    ModelMountSource *mounts = source.get();
    AppModel::Parts parts;
    parts.testHost = true;
    parts.destinations = std::make_unique<DestinationStore>(data.path() + QStringLiteral("/destinations.json"));
    parts.presets = std::make_unique<PresetStore>(std::nullopt);
    parts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
    // Has to be set before makeModel, because the watcher is started in there. The lambda writes
    // to locals of this test by reference.
    mounts->onStart = [&] { storesWereThereAtStart = QFile::exists(legacy + QStringLiteral("/ledger.json")); };

    const std::unique_ptr<AppModel> model = makeModel(defaults, std::move(parts));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("migratedFromPimbrook")));
    EXPECT_EQ(model->ledger().count(), 1) << "the ledger loaded before the migration copied it";
    // No destination was put into the settings here, so the path can only come from the default
    // favorite.
    EXPECT_EQ(model->settings().destinationPath(), onCard.path);
    EXPECT_TRUE(storesWereThereAtStart);
    EXPECT_TRUE(model->watcher().isStarted());
    // One card is mounted, yet none is listed: the destination folder lies on it, which rules it
    // out as a card to offload.
    EXPECT_TRUE(model->watcher().cards().isEmpty());
    EXPECT_EQ(model->cardController().selectedCardID(), std::nullopt);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("destinationMovedToFavorites")));
}

// Follows the selection through two arrivals and two removals. Nothing is typed or chosen on the
// first card, which is why the second may take the selection when it is mounted.
TEST(AppModelCards, ACardAtLaunchIsSelectedAndScannedAndANewMountDuringAScanReplacesIt)
{
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    first.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'a'));
    second.write(QStringLiteral("DCIM/IMG_0002.JPG"), QByteArray(200, 'b'));
    // The callback gets the parts before a model is made from them, so the card is already there
    // when the watcher starts.
    ModelRig rig([&](AppModel::Parts &, ModelRig &r) {
        r.mounts->add(first.root(), QStringLiteral("FIRST"));
    });
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(rig.model->cardController().cardInventory()->newClips.size(), 1);
    // Finding a card at launch must not bring up a window by itself.
    EXPECT_EQ(rig.windows.shows, 0);

    rig.mounts->mount(second.root(), QStringLiteral("SECOND"));
    // Read without waiting: the selection moves within the mount call, and only the scan that
    // follows takes time.
    EXPECT_EQ(rig.model->cardController().selectedCardID(), second.root());
    ASSERT_TRUE(rig.waitForSession(second.root()));
    // The two cards hold files of 100 and 200 bytes, so a size of 200 proves that the inventory
    // belongs to the second card.
    EXPECT_EQ(rig.model->cardController().session()->inventory().newClips.first().size, 200);

    // Removing the selected card in the ready phase moves on to the card still there.
    rig.mounts->unmount(second.root());
    EXPECT_EQ(rig.model->cardController().selectedCardID(), first.root());
    ASSERT_TRUE(rig.waitForSession(first.root()));
    rig.mounts->unmount(first.root());
    // With the last card gone there is nothing to fall back to, so both the selection and the
    // session must be empty.
    EXPECT_EQ(rig.model->cardController().selectedCardID(), std::nullopt);
    EXPECT_EQ(rig.model->cardController().session(), nullptr);
}

// Holds the first card's scan inside the reader while a second card is mounted, scanned and shown.
// When the first scan is let go it still reports its end, but it may not replace the session of
// the card selected since.
TEST(AppModelCards, AStaleScanIsDroppedButItsDurationsAreKept)
{
    CardFolder slow;
    CardFolder quick;
    ORVEL_REQUIRE_CARD_FOLDERS(slow);
    slow.write(QStringLiteral("CLIP/SLOW.MP4"), QByteArray(300, 'v'));
    quick.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(10, 'q'));
    ModelRig rig;
    // Set before the mount, since the scan starts with it. The reader then stops at the matching
    // clip until release is called.
    rig.reader->gatedPart = QStringLiteral("SLOW");
    rig.mounts->mount(slow.root(), QStringLiteral("SLOW"));
    // Waits until the reader is really held at the clip. Mounting the second card earlier could
    // let the first scan end without ever being overtaken.
    ASSERT_TRUE(waitUntil([&] { return rig.reader->waiting.load() == 1; }));

    // Created while the slow scan is held, so the signals arrive in a known order: the quick card
    // first, the slow card second.
    QSignalSpy scans(&rig.model->cardController(), &CardController::scanFinished);
    rig.mounts->mount(quick.root(), QStringLiteral("QUICK"));
    ASSERT_TRUE(rig.waitForSession(quick.root()));
    rig.reader->release();
    ASSERT_TRUE(waitUntil([&] { return scans.size() == 2; }));
    EXPECT_EQ(scans.at(1).at(0).toString(), slow.root());
    // The second argument of the signal tells whether the scan's result was taken over; false here
    // means it was dropped.
    EXPECT_FALSE(scans.at(1).at(1).toBool());
    EXPECT_EQ(rig.model->cardController().session()->card().url, quick.root());
    // SLOW.MP4 is the only video on either card, so the single cached duration comes from the
    // dropped scan. Reading it again later is thereby spared.
    EXPECT_EQ(rig.model->cardScanner().durationCache().size(), 1);
}

// Takes the card away while its only clip is being read. The model must stop showing a scan at
// once, although the reader is still busy, and must cope with the late end of that scan.
TEST(AppModelCards, ACardRemovedDuringItsScanEndsTheScanCleanly)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("CLIP/C0001.MP4"), QByteArray(300, 'v'));
    ModelRig rig;
    rig.reader->gatedPart = QStringLiteral("C0001");
    QSignalSpy scans(&rig.model->cardController(), &CardController::scanFinished);
    rig.mounts->mount(card.root(), QStringLiteral("GONE"));
    ASSERT_TRUE(waitUntil([&] { return rig.reader->waiting.load() == 1; }));
    rig.mounts->unmount(card.root());
    EXPECT_EQ(rig.model->cardController().selectedCardID(), std::nullopt);
    // The reader is still held at this point, so the controller cannot be waiting for the scan to
    // end before it reports itself idle.
    EXPECT_FALSE(rig.model->cardController().isScanning());
    // The held read has to be released before the wait below, as the scan cannot report its end
    // otherwise.
    rig.reader->release();
    ASSERT_TRUE(waitUntil([&] { return scans.size() == 1; }));
    EXPECT_FALSE(scans.first().at(1).toBool());
    EXPECT_EQ(rig.model->cardController().session(), nullptr);
    EXPECT_EQ(rig.model->offloadController().offloadBlocker(), QStringLiteral("Insert a card to begin"));
}

// Changes two parts of the file rules one after the other and tells by the session's id whether a
// new scan took place. A rescan makes a new session with a new id, while rules applied in place
// keep the old one.
TEST(AppModelCards, OnlyAChangeOfTheIgnorePatternsRescansAReadyCard)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(10, 'a'));
    card.write(QStringLiteral("TMP/junk.txt"), QByteArray(10, 'j'));
    ModelRig rig;
    rig.mounts->mount(card.root(), QStringLiteral("RULES"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    const QUuid first = rig.model->cardController().session()->id();

    // The same copy is edited twice, so the second change differs from the first only by the
    // ignore pattern.
    FileRules rules = rig.model->settings().fileRules();
    rules.proxyExtensions.append(QStringLiteral("lrv"));
    rig.model->settings().setFileRules(rules);
    EXPECT_EQ(rig.model->cardController().session()->id(), first);
    EXPECT_FALSE(rig.model->cardController().isScanning());
    // The ready session takes the new rules without being replaced; leaving the id alone while
    // keeping the old rules would not be enough.
    EXPECT_EQ(rig.model->cardController().session()->fileRules(), rules);

    rules.ignorePatterns.append(QStringLiteral("TMP"));
    rig.model->settings().setFileRules(rules);
    EXPECT_TRUE(rig.model->cardController().isScanning());
    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_NE(rig.model->cardController().session()->id(), first);
    // The ignored list names the folder TMP itself, not the file in it.
    EXPECT_TRUE(rig.model->cardController().cardInventory()->ignored.contains(QStringLiteral("TMP")));
    EXPECT_EQ(rig.model->cardController().cardInventory()->newClips.size(), 1);

    // The same value again delivers nothing.
    const QUuid second = rig.model->cardController().session()->id();
    rig.model->settings().setFileRules(rules);
    EXPECT_EQ(rig.model->cardController().session()->id(), second);
    EXPECT_FALSE(rig.model->cardController().isScanning());
}

// Asks two kinds of questions through the recorded windows and answers them both ways. Every
// question adds one to confirmations, so the running count, 1, 2 and then 3, also shows where no
// question was asked.
TEST(AppModelHistory, ReoffloadEverythingAsksAboutTheIncludedFilesAndForgettingTouchesOnlyThisCard)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(10, 'p'));
    card.write(QStringLiteral("AUDIO/A.WAV"), QByteArray(10, 'a'));
    ModelRig rig;
    rig.model->ledger().add(entryFor(QStringLiteral("A"), QStringLiteral("X.JPG")), false);
    // "AB" starts with "A", so matching identities by prefix instead of by the whole first section
    // would count, and then forget, this entry along with the card's own.
    rig.model->ledger().add(entryFor(QStringLiteral("AB"), QStringLiteral("Y.JPG")), false);
    // The audio category is turned off before the scan, which is why the question below counts
    // three pictures and not all four files.
    rig.model->settings().setCategory(MediaCategory::audio, false);
    rig.mounts->mount(card.root(), QStringLiteral("A"));
    ASSERT_TRUE(rig.waitForSession(card.root()));

    rig.model->offloadController().setReoffloadMode(ReoffloadMode::everything);
    ASSERT_EQ(rig.windows.confirmations.size(), 1);
    EXPECT_EQ(rig.windows.confirmations.first().kind, Confirmation::reoffloadEverything);
    EXPECT_EQ(rig.windows.confirmations.first().count, 3);
    // The answer is given by calling the function the window was handed. A refusal must leave the
    // mode as it was before the question.
    rig.windows.pendingAnswer(false);
    EXPECT_EQ(rig.model->cardController().session()->reoffloadMode(), ReoffloadMode::off);
    rig.model->offloadController().setReoffloadMode(ReoffloadMode::everything);
    rig.windows.pendingAnswer(true);
    EXPECT_EQ(rig.model->cardController().session()->reoffloadMode(), ReoffloadMode::everything);
    rig.model->offloadController().setReoffloadMode(ReoffloadMode::missing);
    EXPECT_EQ(rig.model->cardController().session()->reoffloadMode(), ReoffloadMode::missing);
    // Still two: copying only what is missing is switched on without a question, unlike copying
    // everything again.
    EXPECT_EQ(rig.windows.confirmations.size(), 2);

    // The ledger holds two entries, but only the one with identity "A" belongs to the selected
    // card.
    EXPECT_EQ(rig.model->historyController().selectedCardHistoryCount(), 1);
    rig.model->historyController().confirmForgetHistory(CardRef::of(*rig.model->cardController().selectedCard()));
    ASSERT_EQ(rig.windows.confirmations.size(), 3);
    EXPECT_EQ(rig.windows.confirmations.last().kind, Confirmation::forgetHistory);
    rig.windows.pendingAnswer(true);
    EXPECT_EQ(rig.model->ledger().count(), 1);
    EXPECT_EQ(rig.model->ledger().entries().first().sourceKey.section(u'|', 0, 0), QStringLiteral("AB"));
    EXPECT_TRUE(rig.model->cardController().isScanning()) << "forgetting rescans the card";
    ASSERT_TRUE(rig.waitForSession(card.root()));

    // Nothing is left to forget: no question.
    rig.model->historyController().confirmForgetHistory(CardRef::of(*rig.model->cardController().selectedCard()));
    EXPECT_EQ(rig.windows.confirmations.size(), 3);
}

// Uses the ejector's gate to keep an eject running for as long as the test needs, first with a
// failing result and then with a successful one.
TEST(AppModelEject, FailureSentenceAndNoSecondEjectWhileOneRuns)
{
    ModelRig rig;
    rig.ejector->result = Failure{QStringLiteral("Target is busy")};
    // Takes all these permits away, so an eject waits in the ejector until the test releases one.
    rig.ejector->gate.acquire(1000);
    const CardVolume card{QStringLiteral("/media/x/CARD"), QStringLiteral("CARD"), std::nullopt};
    QSignalSpy ended(&rig.model->cardActions(), &CardActions::ejectFinished);
    rig.model->cardActions().ejectCard(card);
    EXPECT_TRUE(rig.model->cardActions().isEjecting());
    // Asked while the first eject is held, so it must be ignored: neither queued nor started in
    // its place. The spy therefore sees one end, not two, after the release.
    rig.model->cardActions().ejectCard(
        CardVolume{QStringLiteral("/media/x/OTHER"), QStringLiteral("OTHER"), std::nullopt});
    rig.ejector->gate.release(1);
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(rig.model->cardActions().isEjecting());
    EXPECT_EQ(rig.model->cardActions().ejectFailure(card), QStringLiteral("Couldn’t eject CARD: Target is busy"));

    rig.ejector->result = {};
    // The permit is given beforehand this time, so the eject can run through without being held.
    rig.ejector->gate.release(1);
    rig.model->cardActions().ejectCard(card);
    // The old failure goes as soon as a new attempt starts. Checking only after the end would not
    // show that.
    EXPECT_EQ(rig.model->cardActions().ejectFailure(card), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(rig.model->cardActions().ejectFailure(card), std::nullopt);
}

// Goes through the settings in order: staying in the menu bar asks for the icon, hiding the icon
// overrules that, and giving up the menu bar also turns the login item off again.
TEST(AppModelSettings, KeepingOrvelInTheMenuBarDecidesTheIconAndTheLoginItem)
{
    ModelRig rig;
    EXPECT_FALSE(rig.model->settings().menuBarIconWanted());
    rig.model->settings().setKeepRunningInMenuBar(true);
    EXPECT_TRUE(rig.model->settings().menuBarIconWanted());
    rig.model->settings().setShowMenuBarIcon(false);
    EXPECT_FALSE(rig.model->settings().menuBarIconWanted());
    rig.model->loginItem().set(true);
    EXPECT_TRUE(rig.model->loginItem().isOn());
    rig.model->settings().setKeepRunningInMenuBar(false);
    EXPECT_FALSE(rig.model->loginItem().isOn());
}

namespace {

// One row of the parameterized test below: whether a file is made to fail, and whether the result
// must then be held on screen.
struct HeldOutcomeCase
{
    // Becomes the last part of the test's name, so it may hold only letters and digits and has to
    // differ between the rows.
    const char *name;
    bool oneFileFails;
    bool outcomeHeld; // problems are on screen: even the import prompt's "Import" waits for "Done"
};

// Has no state of its own; it only ties the parameter type to the tests that read it with
// GetParam.
class AppModelOutcome : public testing::TestWithParam<HeldOutcomeCase>
{
};

} // namespace

// Runs a complete offload and mounts a second card once it has finished. In both cases the new
// card is listed but waits for "Done"; with a failure the test also tries the import prompt and
// removes the run's own card, and neither may disturb the result.
TEST_P(AppModelOutcome, ACardArrivingAfterTheRunWaitsForDoneAndProblemsHoldOffEvenTheImportPrompt)
{
    const HeldOutcomeCase &c = GetParam();
    CardFolder card;
    CardFolder next;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(1000 + i, 'o'));
    next.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(50, 'n'));
    QTemporaryDir destination;
    ModelRig rig;
    // A project and a destination are set so that the offload can start. Ejecting afterwards is
    // turned off to keep the run's card mounted until the test removes it.
    rig.model->settings().setLastProject(QStringLiteral("Held"));
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setEjectAfterOffload(false);
    rig.mounts->mount(card.root(), QStringLiteral("HELD"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    // A ready session alone is not enough: the offload may be blocked for a moment longer, and
    // startOffload is called only once no blocker is left.
    ASSERT_TRUE(waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }));
    // Gone between the scan and the copy: its read fails and the run reports it.
    if (c.oneFileFails) {
        ASSERT_TRUE(QFile::remove(card.root() + QStringLiteral("/DCIM/IMG_1.JPG")));
    }
    rig.model->offloadController().startOffload();
    ASSERT_TRUE(waitUntil(
        [&] {
            return rig.model->cardController().session()
                && rig.model->cardController().session()->phase() == OffloadSession::Phase::finished;
        },
        HangLimit::copyMsecs));
    // Keeps the finished session alive, so the later comparison shows that the very same object is
    // still on screen and its summary stays readable.
    const std::shared_ptr<OffloadSession> finished = rig.model->cardController().session();
    ASSERT_EQ(finished->summary()->failed, c.oneFileFails ? 1 : 0);
    EXPECT_EQ(rig.model->cardController().holdsOutcome(), c.outcomeHeld);

    rig.mounts->mount(next.root(), QStringLiteral("NEXT"));
    EXPECT_EQ(rig.model->watcher().cards().size(), 2) << "the new card is listed either way";
    // The card that came during the result is marked as unseen, which is different from being
    // unlisted.
    EXPECT_TRUE(rig.model->cardController().isUnseen(next.root()));
    if (c.outcomeHeld) {
        // The outcome and its failure lines stay, also when the import prompt's "Import" asks for the new card, and
        // when the run's own card goes away.
        for (const CardVolume &listed : rig.model->watcher().cards())
            if (listed.url == next.root())
                rig.model->showForImport(listed);
        rig.mounts->unmount(card.root());
    }
    // In the failing case this card is already unmounted. The selection still names it, because
    // the result shown belongs to it.
    EXPECT_EQ(rig.model->cardController().selectedCardID(), card.root());
    EXPECT_EQ(rig.model->cardController().session(), finished);
    EXPECT_EQ(finished->phase(), OffloadSession::Phase::finished);
    EXPECT_EQ(finished->summary()->failures.size(), c.oneFileFails ? 1 : 0);
    EXPECT_FALSE(rig.model->cardController().isScanning());

    // "Done": the card that came meanwhile is selected and scanned.
    rig.model->cardController().finishSession();
    EXPECT_EQ(rig.model->cardController().selectedCardID(), next.root());
    ASSERT_TRUE(rig.waitForSession(next.root()));
    EXPECT_FALSE(rig.model->cardController().holdsOutcome());
}

// Makes two tests from the rows, whose names end in /Failed and /Clean.
INSTANTIATE_TEST_SUITE_P(Cases, AppModelOutcome,
                         testing::Values(HeldOutcomeCase{"Failed", true, true}, HeldOutcomeCase{"Clean", false, false}),
                         [](const testing::TestParamInfo<HeldOutcomeCase> &info) { return info.param.name; });

// The counterpart to the test above: no other card is waiting, so "Done" turns back to the card of
// the run and needs a fresh session for it, in the ready phase.
TEST(AppModelDone, WithoutACardArrivingMeanwhileTheRunsOwnCardIsScannedAgain)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0.JPG"), QByteArray(1000, 'o'));
    card.write(QStringLiteral("DCIM/IMG_1.JPG"), QByteArray(1001, 'o'));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Again"));
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setEjectAfterOffload(false);
    rig.mounts->mount(card.root(), QStringLiteral("AGAIN"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }));
    ASSERT_TRUE(QFile::remove(card.root() + QStringLiteral("/DCIM/IMG_1.JPG")));
    rig.model->offloadController().startOffload();
    ASSERT_TRUE(waitUntil(
        [&] {
            return rig.model->cardController().session()
                && rig.model->cardController().session()->phase() == OffloadSession::Phase::finished;
        },
        HangLimit::copyMsecs));
    // One of the two files was removed before the copy, so the run has a problem to show and its
    // result is held.
    ASSERT_TRUE(rig.model->cardController().holdsOutcome());
    // Not kept alive here: "Done" lets the finished session go while it turns to the session's own card.
    const std::weak_ptr<OffloadSession> finished = rig.model->cardController().session();
    rig.model->cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    // lock() gives null once the finished session is gone, and the session just waited for is not
    // null, so this holds whether or not the old one was freed. Comparing a stored plain pointer
    // could be fooled by a reused address.
    EXPECT_NE(rig.model->cardController().session(), finished.lock());
    EXPECT_EQ(rig.model->cardController().session()->phase(), OffloadSession::Phase::ready);
}

// Follows a typed project name across another card, a removal and a rescan. The name travels with
// the selection, but since no offload is started here, the remembered project in the settings must
// stay "Remembered" to the end.
TEST(AppModelCards, TheTypedProjectFollowsTheSelectionAsCardsComeAndGoAndIsRememberedOnlyByARun)
{
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    first.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'a'));
    second.write(QStringLiteral("DCIM/IMG_0002.JPG"), QByteArray(200, 'b'));
    ModelRig rig;
    rig.model->settings().setLastProject(QStringLiteral("Remembered"));
    rig.mounts->mount(first.root(), QStringLiteral("FIRST"));
    ASSERT_TRUE(rig.waitForSession(first.root()));
    // A fresh session with nothing typed before starts with the project remembered in the
    // settings.
    EXPECT_EQ(rig.model->cardController().session()->projectInput(), QStringLiteral("Remembered"));
    rig.model->cardController().session()->setProjectInput(QStringLiteral("Wedding"));

    // The user selects another card, which then goes again; a rescan of the same card keeps it too.
    rig.mounts->mount(second.root(), QStringLiteral("SECOND"));
    EXPECT_EQ(rig.model->cardController().selectedCardID(), first.root()) << "typing made the card the user's";
    // select takes the card as the watcher lists it, so the entry is looked up by its path first.
    for (const CardVolume &listed : rig.model->watcher().cards())
        if (listed.url == second.root())
            rig.model->cardController().select(listed, false);
    ASSERT_TRUE(rig.waitForSession(second.root()));
    EXPECT_EQ(rig.model->cardController().session()->projectInput(), QStringLiteral("Wedding"));
    // Clearing the field is not carried over as an empty name: the next session falls back to the
    // remembered project.
    rig.model->cardController().session()->setProjectInput(QString());
    rig.mounts->unmount(second.root());
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(rig.model->cardController().session()->projectInput(), QStringLiteral("Remembered"))
        << "an emptied field is filled as a fresh one is";
    rig.model->cardController().session()->setProjectInput(QStringLiteral("Wedding 2"));
    // Selecting the card that is already selected scans it again, which gives a new session that
    // must take over the typed name.
    rig.model->cardController().select(*rig.model->cardController().selectedCard(), false);
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(rig.model->cardController().session()->projectInput(), QStringLiteral("Wedding 2"));
    EXPECT_EQ(rig.model->settings().lastProject(), QStringLiteral("Remembered"));
}

// What the user chose for a card (its missing copies copied again, a file marked to be copied again) stays with the
// card while it is in the reader: another card taking the selection and the card selected again, or scanned again,
// keep it. A run uses it up, and a card that leaves takes it along.
TEST(AppModelCards, AReoffloadChoiceStaysWithItsCardUntilARunOrTheCardLeaves)
{
    // The three files on the first card end up in three states: one never offloaded, one whose
    // recorded copy is gone, and one whose copy still exists. A choice can then bring back the
    // second by the mode and the third by a mark.
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    const QString fresh = QStringLiteral("DCIM/IMG_0001.JPG");
    const QString gone = QStringLiteral("DCIM/IMG_0002.JPG");
    const QString kept = QStringLiteral("DCIM/IMG_0003.JPG");
    first.write(fresh, QByteArray(100, 'a'));
    first.write(gone, QByteArray(200, 'b'));
    first.write(kept, QByteArray(300, 'c'));
    second.write(QStringLiteral("DCIM/IMG_0004.JPG"), QByteArray(400, 'd'));
    QTemporaryDir destination;
    ModelRig rig;
    AppModel &model = *rig.model;
    CardController &cards = model.cardController();
    model.settings().setLastProject(QStringLiteral("Again"));
    model.settings().setDestinationPath(destination.path());
    model.settings().setEjectAfterOffload(false);
    rig.mounts->mount(first.root(), QStringLiteral("FIRST"));
    ASSERT_TRUE(rig.waitForSession(first.root()));
    // Kept as a copy, because the selection moves to the other card later and the session it came
    // from is replaced.
    const CardVolume card = cards.session()->card();
    // One file's copy is gone from the destination, another's is there.
    const QString keptCopy = destination.path() + QStringLiteral("/earlier/IMG_0003.JPG");
    // Written with the same 300 bytes as the file on the card, so the ledger entry added below
    // points to a copy that really matches.
    ASSERT_TRUE(writeCopy(keptCopy, QByteArray(300, 'c')));
    const CardInventory scanned = cards.session()->inventory();
    // Nothing is ever written at this path, which is what makes the recorded copy count as
    // missing.
    model.ledger().add(copyOf(clipAt(scanned, gone), card.volumeIdentity(), destination.path() + QStringLiteral("/x")),
                       false);
    model.ledger().add(copyOf(clipAt(scanned, kept), card.volumeIdentity(), keptCopy), false);
    ASSERT_TRUE(waitUntil(
        [&] {
            return cards.session()->missingIDs().contains(gone) && cards.session()->offloadedIDs().contains(kept);
        }));

    // Looks the session up anew at every call, so the same helper works after each rescan and each
    // change of card.
    const auto chosen = [&] { return CardChoices::of(*cards.session()); };
    const CardChoices choice{ReoffloadMode::missing, {kept}, {}, false};
    model.offloadController().setReoffloadMode(ReoffloadMode::missing);
    cards.session()->toggleReoffload(clipAt(scanned, kept));
    ASSERT_EQ(chosen(), choice);
    // Three clips: the one never offloaded, the one the mode brings back because its copy is
    // missing, and the one marked by hand.
    EXPECT_EQ(cards.session()->newClips().size(), 3);

    rig.mounts->mount(second.root(), QStringLiteral("SECOND"));
    ASSERT_TRUE(rig.waitForSession(second.root()));
    EXPECT_EQ(chosen(), CardChoices{}) << "another card starts with nothing chosen";
    cards.select(card, false);
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(chosen(), choice) << "selected again";
    // Restoring the choice is not enough by itself; it must also have been applied to the new
    // session's list of clips.
    EXPECT_EQ(cards.session()->newClips().size(), 3);
    cards.select(card, false);
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(chosen(), choice) << "scanned again";

    // The run copies what was chosen; the card's next session starts afresh.
    ASSERT_TRUE(waitUntil([&] { return !model.offloadController().offloadBlocker(); }))
        << model.offloadController().offloadBlocker().value_or(QString()).toStdString();
    model.offloadController().startOffload();
    ASSERT_TRUE(waitUntil(
        [&] { return cards.session() && cards.session()->phase() == OffloadSession::Phase::finished; },
        HangLimit::copyMsecs));
    // Shows that the run really used the choice: without it only the file that was never offloaded
    // would have been copied.
    ASSERT_EQ(cards.session()->summary()->copied, 3);
    cards.finishSession();
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(chosen(), CardChoices{}) << "after the run";

    // Chosen again, then the card leaves and comes back.
    cards.session()->toggleReoffload(clipAt(cards.session()->inventory(), kept));
    // Makes sure there is a choice to lose. Without this, the last comparison would also pass if
    // the toggle had done nothing.
    ASSERT_NE(chosen(), CardChoices{});
    rig.mounts->unmount(first.root());
    ASSERT_TRUE(rig.waitForSession(second.root()));
    rig.mounts->mount(first.root(), QStringLiteral("FIRST"));
    ASSERT_TRUE(rig.waitForSession(first.root()));
    EXPECT_EQ(chosen(), CardChoices{}) << "the card left and came back";
}

// Every card action is bound to the card it was offered for, whichever card is selected since: it acts on that card
// while it is connected, and when it left, or another card is mounted at its path, nothing is done to any card and the
// user is told why in one sentence. A question about the card stays open while other cards take the selection and
// closes, saying what was not done, when its card leaves.
TEST(AppModelCardActions, EachActsOnlyOnTheCardItWasOfferedFor)
{
    // Makes one reference to the first card and uses it for every action, while the selection, the
    // connection and finally the card at that path change around it.
    CardFolder first;
    CardFolder second;
    ORVEL_REQUIRE_CARD_FOLDERS(first);
    first.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'a'));
    second.write(QStringLiteral("DCIM/IMG_0002.JPG"), QByteArray(200, 'b'));
    ModelRig rig;
    rig.mounts->mount(first.root(), QStringLiteral("FIRST"), QStringLiteral("1111-AAAA"));
    ASSERT_TRUE(rig.waitForSession(first.root()));
    // Taken once, while the card with identity 1111-AAAA is selected. It is not renewed later,
    // just as a menu or a prompt left open would still hold the old one.
    const CardRef offered = CardRef::of(*rig.model->cardController().selectedCard());
    // Adds a history entry for the first card. The key, for example
    // "1111-AAAA|DCIM/IMG_0001.JPG|100|nodate", carries that card's identity and the file's size
    // of 100 bytes, so it counts as history of this card alone.
    const auto record = [&](const QString &path) {
        LedgerEntry entry;
        entry.sourceKey = QStringLiteral("1111-AAAA|%1|100|nodate").arg(path);
        entry.destinationPath = QStringLiteral("/srv/Footage/") + path;
        entry.size = 100;
        entry.sha256 = QString(64, u'0');
        entry.offloadedAt = QDateTime::currentDateTimeUtc();
        rig.model->ledger().add(entry, false);
    };
    record(QStringLiteral("DCIM/IMG_0001.JPG"));

    // The forget question is open when another card arrives and is selected: it stays, and answering it forgets the
    // first card's history without taking the selection back.
    CardController &cards = rig.model->cardController();
    CardActions &actions = rig.model->cardActions();
    rig.model->historyController().confirmForgetHistory(offered);
    ASSERT_EQ(rig.windows.confirmations.size(), 1);
    rig.mounts->mount(second.root(), QStringLiteral("SECOND"), QStringLiteral("2222-BBBB"));
    ASSERT_EQ(rig.model->cardController().selectedCardID(), second.root());
    EXPECT_TRUE(rig.windows.withdrawn.isEmpty());
    // The stored answer is cleared before it is called, so a further question asked from inside
    // the call would keep its own answer function.
    std::exchange(rig.windows.pendingAnswer, nullptr)(true);
    EXPECT_EQ(rig.model->ledger().count(), 0);
    // Forgetting rescans a card when it is the selected one; here another card is selected and
    // must stay so.
    EXPECT_EQ(rig.model->cardController().selectedCardID(), second.root());

    // Chosen from a menu opened before the selection moved: the eject lands on the first card, not the selected one.
    actions.eject(offered);
    EXPECT_TRUE(rig.model->cardActions().isEjecting());
    ASSERT_TRUE(waitUntil([&] { return !rig.model->cardActions().isEjecting(); }));
    EXPECT_TRUE(rig.windows.told.isEmpty()) << rig.windows.told.join(u'\n').toStdString();

    // A question about the card closes when the card leaves, and says what was not done.
    record(QStringLiteral("DCIM/IMG_0001.JPG"));
    // The lookup is dereferenced directly, so it relies on the first card still being listed after
    // the eject above.
    cards.select(*offered.in(rig.model->watcher().cards()), false);
    ASSERT_TRUE(rig.waitForSession(first.root()));
    rig.model->historyController().confirmForgetHistory(offered);
    ASSERT_EQ(rig.windows.confirmations.size(), 2);
    rig.mounts->unmount(first.root());
    ASSERT_EQ(rig.windows.withdrawn.size(), 1);
    // The question taken back must be the one asked last, not the earlier one that was already
    // answered.
    EXPECT_EQ(rig.windows.withdrawn.first(), rig.windows.confirmations.last());
    EXPECT_EQ(rig.model->statusLine().text(), QStringLiteral("“FIRST” was removed, so its history wasn’t forgotten."));
    EXPECT_TRUE(rig.windows.told.isEmpty()) << "said on the status line, not in a box over the window";
    // The question was closed and not answered, so the entry recorded for it has to be still
    // there.
    EXPECT_EQ(rig.model->ledger().count(), 1);

    // The card out and another in at its path: not the card the prompt or the tray entry was made for.
    rig.mounts->mount(first.root(), QStringLiteral("FIRST"), QStringLiteral("3333-CCCC"));
    // Emptied so that the list below holds only what the next two calls say: the same sentence
    // twice, once for the import and once for the eject.
    rig.windows.told.clear();
    rig.model->showForImport(offered.volume());
    actions.eject(offered);
    EXPECT_EQ(rig.windows.told,
              QStringList(2, QStringLiteral("“FIRST” is no longer connected, so nothing was done.")));
    EXPECT_FALSE(rig.model->cardActions().isEjecting());
    EXPECT_EQ(rig.model->cardController().selectedCardID(), first.root())
        << "the card mounted there since was selected on arrival";
}

// Mounts a card and a drive, makes the drive the destination and then undoes that in two steps.
// The list of cards has to follow each change of the settings and favorites without a new mount.
TEST(AppModelCards, ADriveChosenAsTheDestinationInTheFirstRunWizardIsNoLongerOfferedAsACard)
{
    CardFolder card;
    CardFolder drive;
    ORVEL_REQUIRE_CARD_FOLDERS(drive);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(100, 'a'));
    ModelRig rig;
    rig.mounts->mount(card.root(), QStringLiteral("CARD"));
    rig.mounts->mount(drive.root(), QStringLiteral("BACKUP"));
    // Fetches the watcher's list again at each call, so it reports the state at that moment and
    // not the one at the start.
    const auto listed = [&](const QString &root) {
        const QList<CardVolume> cards = rig.model->watcher().cards();
        return std::any_of(cards.cbegin(), cards.cend(), [&](const CardVolume &c) { return c.url == root; });
    };
    // Without this check the later ones would prove little, as a drive that was never listed could
    // not disappear.
    ASSERT_TRUE(listed(drive.root()));

    // The wizard writes the settings and favourites itself, past the destination controller.
    OnboardingDraft draft;
    draft.destinationPath = drive.root();
    draft.makeDefaultDestination = true;
    draft.useNow = true;
    const OnboardingApplied applied =
        OnboardingApplier::apply(draft, rig.model->settings(), rig.model->destinations(), rig.model->presets());
    ASSERT_TRUE(applied.problems.isEmpty()) << applied.problems.join(u' ').toStdString();
    ASSERT_EQ(rig.model->settings().destinationPath(), drive.root());
    EXPECT_FALSE(listed(drive.root())) << "the destination's drive is still offered as a card to offload or erase";
    // The other card stays listed, so only the destination's drive was taken out and the list was
    // not simply emptied.
    EXPECT_TRUE(listed(card.root()));

    // A favourite's drive is no card either: leaving it for another folder offers it once it is no favourite.
    rig.model->destinationController().useFolder(rig.path(QStringLiteral("elsewhere")));
    // The destination has moved elsewhere, but the wizard also saved the drive as a favorite, and
    // that alone keeps it out.
    EXPECT_FALSE(listed(drive.root()));
    const std::optional<FavoriteDestination> favorite = rig.model->destinations().favoriteForPath(drive.root());
    ASSERT_TRUE(favorite);
    // Removes the last reason to leave the drive out: it is now neither the destination nor a
    // favorite, so it must be listed again directly after the call.
    rig.model->destinations().remove({favorite->id});
    EXPECT_TRUE(listed(drive.root()));
}
