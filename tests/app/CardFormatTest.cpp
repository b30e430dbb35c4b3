#include "app/ModelFixture.h"
#include "app/history/HistoryController.h"
#include "app/offload/NothingToCopy.h"
#include "engine/FakeDisks.h"
#include "support/SentencePrinters.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct FormatCase
{
    const char *name;
    EraseResult::Kind erase;
    bool ejectAfterOffload;
    bool remountsElsewhere; // the erased card comes back at another mount point, after the answer
    FormatState::Kind state;
};

void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

class CardFormatOutcome : public ::testing::TestWithParam<FormatCase>
{
};

// A machine whose startup disk is "/" and whose card reader holds an exFAT card mounted at `mountPoint`.
void machineWithCardAt(FakeDiskRunner &runner, const QString &mountPoint)
{
    FakeDevice boot{.kname = QStringLiteral("vda"), .type = QStringLiteral("disk"), .mountPoint = QStringLiteral("/"),
                    .fstype = QStringLiteral("ext4"), .fsver = QStringLiteral("1.0")};
    FakeDevice card{.kname = QStringLiteral("sdb1"), .mountPoint = mountPoint, .label = QStringLiteral("CARD"),
                    .fstype = QStringLiteral("exfat"), .fsver = QStringLiteral("1.0"), .rm = true, .hotplug = true};
    FakeDevice reader{.kname = QStringLiteral("sdb"), .type = QStringLiteral("disk"), .rm = true, .hotplug = true,
                      .tran = QStringLiteral("usb"), .children = {card}};
    runner.disks = {boot, reader};
}

// Mounts `card` as "CARD" in the rig's model and offloads it to `destination` as the user would, until its `files`
// files have their verified copies.
void offloadAll(ModelRig &rig, const CardFolder &card, const QString &destination, qsizetype files)
{
    AppModel &model = *rig.model;
    model.settings().setLastProject(QStringLiteral("Erase"));
    model.settings().setDestinationPath(destination);
    model.settings().setEjectAfterOffload(false);
    model.settings().setAskToImport(false);
    rig.mounts->mount(card.root(), QStringLiteral("CARD"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(waitUntil([&] { return !model.offloadController().offloadBlocker(); }));
    model.offloadController().startOffload();
    ASSERT_TRUE(waitUntil(
        [&] {
            return model.cardController().session()
                && model.cardController().session()->phase() == OffloadSession::Phase::finished
                && model.cardController().cardInventory()
                && model.cardController().cardInventory()->offloaded.size() == files;
        },
        HangLimit::copyMsecs));
}

// The user says yes to formatting the selected card; whether the erase then ended.
[[nodiscard]] bool formatConfirmed(ModelRig &rig)
{
    CardActions &actions = rig.model->cardActions();
    QSignalSpy formatted(&actions, &CardActions::formatFinished);
    rig.windows.autoAnswer = true;
    actions.confirmFormat(CardRef::of(*rig.model->cardController().selectedCard()));
    return formatted.wait(HangLimit::msecs);
}

// Gives the file at `path` the modification time `time`, as a camera shooting a burst, `cp -p` or an editor writing in
// place leaves it.
void setModified(const QString &path, const QDateTime &time)
{
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(time.toSecsSinceEpoch()), long(time.time().msec()) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A burst on `card`: DCIM/IMG_0001.CR3 to IMG_0003.CR3, of one size and shot in one second, so that only their bytes
// tell them apart (all 'b', 'c' and 'd').
void writeBurst(CardFolder &card)
{
    for (int i = 1; i <= 3; ++i) {
        const QString path = card.write(QStringLiteral("DCIM/IMG_000%1.CR3").arg(i), QByteArray(3'000, char('a' + i)));
        ASSERT_NO_FATAL_FAILURE(setModified(path, QDateTime::fromSecsSinceEpoch(1700000000)));
    }
}

// The file at `path` changed in place, its size and time kept: bit rot, or an editor writing into it.
void changeInPlace(const QString &path)
{
    const QDateTime kept = QFileInfo(path).lastModified();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(1'500));
        ASSERT_EQ(file.write("x"), 1);
    }
    ASSERT_NO_FATAL_FAILURE(setModified(path, kept));
}

// Reads the record of the held card as the erase reaches the card: before its first unmount, and once the go-ahead was
// given, right before the format is asked.
class RecordReadingEraser final : public DiskEraser
{
public:
    explicit RecordReadingEraser(QString recordPath) : m_recordPath(std::move(recordPath)) {}

    FakeEraser eraser;
    mutable std::optional<HeldCardRecord> beforeUnmount;
    mutable std::optional<HeldCardRecord> beforeFormat;

    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint, const EraseChecks &checks) const override
    {
        beforeUnmount = HeldCardRecord::read(m_recordPath);
        EraseChecks asked = checks;
        asked.goAhead = [this, &checks] {
            const bool goesAhead = !checks.goAhead || checks.goAhead();
            beforeFormat = HeldCardRecord::read(m_recordPath);
            return goesAhead;
        };
        return eraser.erase(device, fileSystem, name, expectedMountPoint, asked);
    }
    CardLeft makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                          std::function<void()> busy) const override
    {
        return eraser.makeWritable(device, heldAt, std::move(stop), std::move(busy));
    }

private:
    const QString m_recordPath;
};

// A model on a machine whose card reader holds the card at `card`, erasing it with a fake eraser that answers it
// erased where it was.
struct EraseRig
{
    // `sample` stands in for how the last look before the erase reads the files it compares, when given.
    explicit EraseRig(const CardFolder &card, SampleRead::Reader sample = {}) : sample(std::move(sample))
    {
        machineWithCardAt(*runner, card.root());
        eraser->answer.mountPoint = card.root();
    }

    SampleRead::Reader sample;
    std::shared_ptr<FakeDiskRunner> runner = std::make_shared<FakeDiskRunner>();
    std::shared_ptr<FakeEraser> eraser = std::make_shared<FakeEraser>();
    ModelRig rig{[this](AppModel::Parts &parts, ModelRig &) {
        parts.formatter = std::make_shared<CardFormatter>(runner, eraser);
        if (sample)
            parts.formatCheckSample = sample;
    }};
    AppModel &model = *rig.model;
};

// Offloads the card's one file, then asks for the erase, which the last look refuses: the copy was changed in place
// after it was verified, and only a comparison of its bytes finds it.
void refusedAtTheLastLook(EraseRig &erase, const CardFolder &card, const QString &destination)
{
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    CardActions &actions = model.cardActions();
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination, 1));
    ASSERT_NO_FATAL_FAILURE(changeInPlace(model.ledger().entries().constFirst().destinationPath));
    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(formatConfirmed(rig));
    ASSERT_EQ(actions.formatState().kind, FormatState::failed);
}

} // namespace

// Erasing an offloaded card ends one of three ways, and each must leave Orvel usable: a failure shows its sentence
// and lets the prompts held back during the erase through; an erase with "eject after offload" ejects the card where
// it now is; a card that comes back only after the answer, somewhere else, is selected again when it appears,
// keeping the "formatted" line.
TEST_P(CardFormatOutcome, EachEndShowsItsStateAndReleasesWhatTheEraseHeldBack)
{
    const FormatCase c = GetParam();
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    CardFolder other;
    CardFolder remount;
    for (int i = 0; i < 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3'000 + i, 'f'));
    other.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(100, 'o'));
    QTemporaryDir destination;

    auto runner = std::make_shared<FakeDiskRunner>();
    machineWithCardAt(*runner, card.root());
    auto eraser = std::make_shared<FakeEraser>();
    eraser->answer = EraseResult{c.erase, c.erase == EraseResult::failed ? QStringLiteral("Device busy") : QString(),
                                 c.remountsElsewhere ? remount.root() : card.root()};
    QSemaphore erasing;
    eraser->whileErasing = [&] {
        erasing.acquire();
        if (c.remountsElsewhere)
            runner->disks[1].children[0].mountPoint.clear();
    };
    QStringList prompted;
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
        parts.formatter = std::make_shared<CardFormatter>(runner, eraser);
        auto prompter = std::make_unique<ImportPrompter>(
            false, nullptr,
            [](const CardVolume &, const QStringList &, const QSet<QString> &, std::stop_token) {
                return ImportPrompter::Evaluation{ImportPromptPolicy::Verdict::prompt(), true};
            },
            [] { return MountDebouncer::Clock::now(); });
        prompter->presentOverride = [&prompted](const CardVolume &shown) { prompted.append(shown.url); };
        parts.importPrompter = std::move(prompter);
    });
    AppModel &model = *rig.model;
    // Offloaded first: only a card whose every file has a verified copy may be erased.
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(model.cardActions().canFormatSelectedCard());
    model.settings().setEjectAfterOffload(c.ejectAfterOffload);
    model.settings().setAskToImport(true);

    QSignalSpy formatted(&model.cardActions(), &CardActions::formatFinished);
    QSignalSpy ejected(&model.cardActions(), &CardActions::ejectFinished);
    rig.mounts->volumeFacts[card.root()].device = QStringLiteral("8:17");
    rig.windows.autoAnswer = true;
    model.cardActions().confirmFormat(CardRef::of(*model.cardController().selectedCard()));
    ASSERT_TRUE(model.isFormatting());
    // A card arriving during the erase is neither selected nor asked about yet.
    rig.mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(waitUntil([&] { return !model.importPrompter().queued().isEmpty(); }));
    EXPECT_EQ(model.cardController().selectedCardID(), card.root());
    EXPECT_TRUE(prompted.isEmpty());

    erasing.release();
    ASSERT_TRUE(formatted.wait(HangLimit::msecs));
    // The erase went on for the card the user said yes to: its device as it was then.
    EXPECT_EQ(eraser->confirmed, (CardIdentity{QStringLiteral("8:17"), std::nullopt}));
    EXPECT_EQ(model.cardActions().formatState().kind, c.state);
    if (c.state == FormatState::failed) {
        EXPECT_EQ(model.cardActions().formatState().text, QStringLiteral("Device busy"));
    }
    EXPECT_EQ(prompted, QStringList{other.root()}) << "the held prompt is let through";
    EXPECT_FALSE(model.isFormatting());

    if (c.ejectAfterOffload) {
        ASSERT_TRUE(waitUntil([&] { return ejected.count() == 1; }));
        EXPECT_FALSE(model.cardActions().isEjecting());
    } else {
        EXPECT_EQ(ejected.count(), 0);
    }
    if (c.remountsElsewhere) {
        rig.mounts->mount(remount.root(), QStringLiteral("CARD"));
        ASSERT_TRUE(rig.waitForSession(remount.root()));
        EXPECT_EQ(model.cardController().selectedCardID(), remount.root());
        EXPECT_EQ(model.cardActions().formatState(), FormatState::formattedCard(QStringLiteral("CARD")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CardFormatOutcome,
    ::testing::Values(FormatCase{"failureReleasesThePrompts", EraseResult::failed, false, false, FormatState::failed},
                      FormatCase{"ejectAfterErase", EraseResult::erased, true, false, FormatState::formatted},
                      FormatCase{"lateRemountIsSelected", EraseResult::erased, false, true, FormatState::formatted}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// A burst shares its size and its second, and the copies keep that time: a sibling's copy put at a file's copy path
// with its time kept (as `cp -p` does) looks like that file's copy to every look at the destination, and the card
// still reads as ready. Confirmed, the erase is refused at the last look before it, naming the file, and nothing is
// erased.
TEST(CardFormat, ASiblingsCopyInPlaceOfAFilesCopyIsRefusedBeforeTheErase)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    const QString culled = QStringLiteral("DCIM/IMG_0001.CR3");
    const QString sibling = QStringLiteral("DCIM/IMG_0002.CR3");
    ASSERT_NO_FATAL_FAILURE(writeBurst(card));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
    QHash<QString, QString> copies;
    for (const LedgerEntry &entry : model.ledger().entries())
        copies.insert(entry.sourceRelativePath, entry.destinationPath);
    ASSERT_EQ(copies.size(), 3);

    // The copy of the first file culled, and the second one's copied into its place with its time kept.
    ASSERT_TRUE(QFile::remove(copies.value(culled)));
    ASSERT_TRUE(QFile::copy(copies.value(sibling), copies.value(culled)));
    ASSERT_NO_FATAL_FAILURE(setModified(copies.value(culled), QFileInfo(copies.value(sibling)).lastModified()));

    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(model.cardActions().canFormatSelectedCard()) << "size and time alone call the card ready";
    ASSERT_TRUE(formatConfirmed(rig));
    EXPECT_EQ(model.cardActions().formatState(),
              FormatState::failedWith(QStringLiteral("The copy of “DCIM/IMG_0001.CR3” at the destination doesn’t "
                                                     "match the file on CARD, so it wasn’t formatted.")));
    EXPECT_EQ(erase.eraser->erasures.load(), 0);
    EXPECT_FALSE(model.isFormatting());
}

// The card held for its check is found to be another once the check has read it (the confirmed card pulled, and another
// of its label, with the same names, sizes and times but other bytes, mounted where it was held): what the check read
// says nothing of the confirmed card's copies. None reads missing, in the ledger or on the card's row, and the
// sentence says where the confirmed card no longer is.
TEST(CardFormat, WhatTheCheckReadOfAnotherCardMarksNoCopy)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    ASSERT_NO_FATAL_FAILURE(writeBurst(card));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
    // The other card's bytes where the check reads: the same name, size and time.
    ASSERT_NO_FATAL_FAILURE(changeInPlace(card.root() + QStringLiteral("/DCIM/IMG_0002.CR3")));
    erase.eraser->anotherAfterCheck = true;

    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(model.cardActions().canFormatSelectedCard()) << "size and time alone call the card ready";
    ASSERT_TRUE(formatConfirmed(rig));
    EXPECT_EQ(erase.eraser->steps, (QStringList{QStringLiteral("held"), QStringLiteral("checked")}));
    EXPECT_EQ(model.cardActions().formatState(),
              FormatState::failedWith(
                  QStringLiteral("CARD is no longer where it was when you confirmed, so it wasn’t formatted.")));
    for (const LedgerEntry &entry : model.ledger().entries())
        EXPECT_FALSE(entry.copyFoundWanting) << entry.sourceRelativePath.toStdString();
    const std::optional<CardInventory> inventory = model.cardController().cardInventory();
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->offloaded.size(), 3);
}

// What the last look before an erase found is what the card says from then on: the copy it found wanting is a missing
// copy of its file (the card's row and the format question count it, also after the card is scanned again and in a
// ledger read afresh), the sentence why the card was not erased stays on that card while another one arrives and is
// selected, and "Re-offload Missing Copies" copies the file again under a new name, beside the wanting file, after
// which the card may be erased.
TEST(CardFormat, ACopyFoundWantingReadsMissingUntilOffloadedAgain)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    CardFolder other;
    other.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(100, 'o'));
    const QString changed = QStringLiteral("DCIM/IMG_0002.CR3");
    ASSERT_NO_FATAL_FAILURE(writeBurst(card));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    CardController &cards = model.cardController();
    CardActions &actions = model.cardActions();
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
    QString wanting;
    for (const LedgerEntry &entry : model.ledger().entries())
        if (entry.sourceRelativePath == changed)
            wanting = entry.destinationPath;
    ASSERT_FALSE(wanting.isEmpty());

    ASSERT_NO_FATAL_FAILURE(changeInPlace(wanting));
    cards.finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(actions.canFormatSelectedCard()) << "size and time alone call the card ready";
    const CardRef offered = CardRef::of(*cards.selectedCard());
    const QString refusal = QStringLiteral("The copy of “DCIM/IMG_0002.CR3” at the destination doesn’t match the file "
                                           "on CARD, so it wasn’t formatted.");
    ASSERT_TRUE(formatConfirmed(rig));
    ASSERT_EQ(actions.formatState(), FormatState::failedWith(refusal));
    ASSERT_EQ(erase.eraser->erasures.load(), 0);

    // Missing as soon as the refusal is told, and after the card is scanned again.
    const auto readsMissing = [&](const char *when) {
        const std::optional<FormatReadiness> ready = actions.formatReadiness();
        ASSERT_TRUE(ready) << when;
        EXPECT_EQ(ready->missingCopies, 1) << when;
        EXPECT_EQ(ready->pendingText(), QStringLiteral("1 copy missing at the destination")) << when;
        EXPECT_FALSE(actions.canFormatSelectedCard()) << when;
        ASSERT_EQ(cards.cardInventory()->missing.size(), 1) << when;
        EXPECT_EQ(cards.cardInventory()->missing.first().relativePath, changed) << when;
    };
    ASSERT_NO_FATAL_FAILURE(readsMissing("at the refusal"));
    const qsizetype questions = rig.windows.confirmations.size();
    actions.confirmFormat(offered);
    EXPECT_EQ(rig.windows.confirmations.size(), questions) << "no format question for a card with a missing copy";

    // Another card arrives; whichever card it leaves selected, the sentence is told of its own card only.
    rig.mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<CardVolume> listed = model.watcher().cards();
            return std::any_of(listed.begin(), listed.end(), [&](const CardVolume &v) { return v.url == other.root(); })
                && cards.session() && !cards.isScanning();
        }));
    // Selected or not, each card answers for its own refusal.
    for (const CardVolume &listed : model.watcher().cards())
        EXPECT_EQ(actions.refusal(listed), listed.url == card.root() ? std::optional(refusal) : std::nullopt)
            << listed.name.toStdString();
    if (cards.selectedCardID() == other.root()) {
        EXPECT_EQ(actions.formatState(), FormatState{}) << "the refusal is not the other card's";
        cards.select(offered.volume(), false);
    }
    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_EQ(actions.formatState(), FormatState::failedWith(refusal)) << "the refusal stays on its card";
    ASSERT_NO_FATAL_FAILURE(readsMissing("scanned again"));
    // The copy was there: the media pane says what was found of it, not that it is gone.
    EXPECT_EQ(NothingToCopy::make(NothingToCopy::Input::of(*cards.session())).text,
              QStringLiteral("1 file was offloaded before, but its copy at the destination doesn’t match it."));
    ASSERT_TRUE(model.ledger().waitForSaved(QDeadlineTimer(HangLimit::msecs)));
    {
        // Kept where the next start of Orvel reads it.
        Ledger again(model.ledger().filePath());
        const QHash<QString, LedgerEntry> byKey = again.entriesByKey();
        const auto found = std::find_if(byKey.begin(), byKey.end(),
                                        [&](const LedgerEntry &entry) { return entry.sourceRelativePath == changed; });
        ASSERT_NE(found, byKey.end());
        EXPECT_TRUE(found->copyFoundWanting);
        EXPECT_EQ(found->wantingBecause, LedgerEntry::Wanting::different);
        EXPECT_EQ(std::count_if(byKey.begin(), byKey.end(), [](const LedgerEntry &e) { return e.copyFoundWanting; }),
                  1);
    }

    // Copied again, under a new name: the wanting file stays where it is, for the user to look at.
    model.offloadController().setReoffloadMode(ReoffloadMode::missing);
    ASSERT_TRUE(waitUntil([&] { return !model.offloadController().offloadBlocker(); }))
        << model.offloadController().offloadBlocker().value_or(QString()).toStdString();
    model.offloadController().startOffload();
    ASSERT_TRUE(waitUntil(
        [&] {
            return cards.session() && cards.session()->phase() == OffloadSession::Phase::finished
                && cards.cardInventory() && cards.cardInventory()->offloaded.size() == 3;
        },
        HangLimit::copyMsecs));
    EXPECT_EQ(actions.formatState(), FormatState{}) << "offloading the card again answers the refusal";
    EXPECT_EQ(actions.refusal(offered.volume()), std::nullopt);
    QString again;
    for (const LedgerEntry &entry : model.ledger().entriesByKey())
        if (entry.sourceRelativePath == changed) {
            EXPECT_FALSE(entry.copyFoundWanting);
            again = entry.destinationPath;
        }
    EXPECT_NE(again, wanting);
    QFile copy(again);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(3'000, 'c'));
    EXPECT_TRUE(QFile::exists(wanting));
    cards.finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_TRUE(actions.canFormatSelectedCard());
}

// The last look before an erase takes a while. A copy written to after it was compared, its time set back, is seen by
// the look again right before the erase: the card is not erased, and the sentence says what changed. (The card
// itself is held still, read-only, by the eraser from before the look to the erase: nothing can write to it.)
TEST(CardFormat, WhatChangesWhileTheLastLookRunsStopsTheErase)
{
    const struct
    {
        const char *what;
        std::function<void(CardFolder &card, const QString &copy)> change;
        QString refusal;
    } cases[] = {
        {"a compared copy changed in place, its time kept",
         [](CardFolder &, const QString &copy) { changeInPlace(copy); },
         QStringLiteral("The copy of “DCIM/IMG_0001.CR3” changed after Orvel compared it, so CARD wasn’t "
                        "formatted.")},
    };
    for (const auto &c : cases) {
        CardFolder card;
        ORVEL_REQUIRE_CARD_FOLDERS(card);
        ASSERT_NO_FATAL_FAILURE(writeBurst(card));
        QTemporaryDir destination;
        // Right after the copy of the first file is read: its comparison is done. Its name is the one the offload
        // gave it.
        const auto changed = std::make_shared<std::atomic<bool>>(false);
        const auto firstCopy = std::make_shared<QString>();
        EraseRig erase(card, [&c, &card, changed, firstCopy](const QString &path, const BlockSample::Spans &spans) {
            SampleRead read = SampleRead::of(path, spans);
            if (path == *firstCopy && !changed->exchange(true))
                c.change(card, path);
            return read;
        });
        ModelRig &rig = erase.rig;
        AppModel &model = erase.model;
        ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
        for (const LedgerEntry &entry : model.ledger().entries())
            if (entry.sourceRelativePath == u"DCIM/IMG_0001.CR3")
                *firstCopy = entry.destinationPath;
        ASSERT_FALSE(firstCopy->isEmpty());
        ASSERT_TRUE(formatConfirmed(rig)) << c.what;
        EXPECT_TRUE(changed->load()) << c.what;
        EXPECT_EQ(model.cardActions().formatState(), FormatState::failedWith(c.refusal)) << c.what;
        EXPECT_EQ(erase.eraser->erasures.load(), 0) << c.what;
    }
}

// A file the camera wrote to the card after the user last saw it stops the erase, named; and the card is scanned
// again at once, so that its row and pane show the file as new rather than "No new files" and "All Caught Up".
TEST(CardFormat, AFileNewOnTheCardIsNamedAndShownAfterTheRefusal)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    ASSERT_NO_FATAL_FAILURE(writeBurst(card));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
    const std::shared_ptr<OffloadSession> seen = model.cardController().session();
    ASSERT_TRUE(seen);
    ASSERT_TRUE(seen->inventory().newClips.isEmpty());
    card.write(QStringLiteral("DCIM/IMG_0004.CR3"), "late");
    ASSERT_TRUE(formatConfirmed(rig));
    const FormatState refused =
        FormatState::failedWith(QStringLiteral("“DCIM/IMG_0004.CR3” isn’t offloaded yet, so CARD wasn’t formatted."));
    EXPECT_EQ(model.cardActions().formatState(), refused);
    EXPECT_EQ(erase.eraser->erasures.load(), 0);
    CardController &cards = model.cardController();
    ASSERT_TRUE(waitUntil([&] { return cards.session() != seen; })) << "the card was not scanned again";
    ASSERT_TRUE(cards.session());
    QStringList fresh;
    for (const Clip &clip : cards.session()->inventory().newClips)
        fresh.append(clip.relativePath);
    EXPECT_EQ(fresh, QStringList{QStringLiteral("DCIM/IMG_0004.CR3")});
    EXPECT_EQ(model.cardActions().formatState(), refused) << "the refusal stays with the card scanned again";
}

// Copies on the card itself are no copies: the destination's folder moved into a hidden folder of the card, which the
// scan sets aside, and a link to it left in its place. Every copy is found with its size and time and the card reads
// ready; confirmed, the erase is refused saying why, and every copy reads missing from then on.
TEST(CardFormat, CopiesOnTheCardItselfReadMissing)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    ASSERT_NO_FATAL_FAILURE(writeBurst(card));
    QTemporaryDir destinations;
    const QString destination = destinations.path() + QStringLiteral("/Footage");
    ASSERT_TRUE(QDir().mkpath(destination));
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    CardActions &actions = model.cardActions();
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination, 3));

    const QString hidden = card.root() + QStringLiteral("/.Archive/Footage");
    ASSERT_TRUE(QDir().mkpath(card.root() + QStringLiteral("/.Archive")));
    ASSERT_TRUE(QDir().rename(destination, hidden));
    ASSERT_TRUE(QFile::link(hidden, destination));
    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(actions.canFormatSelectedCard()) << "size and time alone call the card ready";

    ASSERT_TRUE(formatConfirmed(rig));
    EXPECT_EQ(actions.formatState(), FormatState::failedWith(QStringLiteral(
                                         "The copy of “DCIM/IMG_0001.CR3” is on CARD itself, so it wasn’t formatted.")));
    EXPECT_EQ(erase.eraser->erasures.load(), 0);
    const std::optional<FormatReadiness> ready = actions.formatReadiness();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->missingCopies, 3);
    EXPECT_FALSE(actions.canFormatSelectedCard());
}

// Entries that name their copies by path, whose folder was moved into a hidden folder of the card: the scan sets that
// folder aside as an ignored item and the card reads ready, yet asking would call its files verified and their folder
// an ignored item erased with it. It is not asked: the card's row says where the copies are, and nothing is erased.
TEST(CardFormat, CopiesOnTheCardItselfAreNamedInsteadOfAsking)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    ASSERT_NO_FATAL_FAILURE(writeBurst(card));
    QTemporaryDir destinations;
    const QString destination = destinations.path() + QStringLiteral("/Footage");
    ASSERT_TRUE(QDir().mkpath(destination));
    EraseRig erase(card);
    AppModel &model = erase.model;
    CardActions &actions = model.cardActions();
    ASSERT_NO_FATAL_FAILURE(offloadAll(erase.rig, card, destination, 3));

    const QString onCard = card.root() + QStringLiteral("/.Footage");
    ASSERT_TRUE(QDir().rename(destination, onCard));
    for (LedgerEntry entry : model.ledger().entries()) {
        ASSERT_TRUE(entry.destinationPath.startsWith(destination + u'/'));
        entry.destinationPath = onCard + entry.destinationPath.mid(destination.size());
        entry.copyFileSystem.clear();
        entry.copyPathInFileSystem.clear();
        model.ledger().add(entry, false);
    }
    model.cardController().finishSession();
    ASSERT_TRUE(erase.rig.waitForSession(card.root()));
    ASSERT_TRUE(actions.canFormatSelectedCard()) << "paths alone call the card ready";
    const std::optional<FormatReadiness> ready = actions.formatReadiness();
    ASSERT_TRUE(ready && ready->copiesFolder);
    ASSERT_TRUE(ready->copiesFolder->startsWith(onCard + u'/')) << ready->copiesFolder->toStdString();
    ASSERT_EQ(ready->ignoredItems, 1) << "the copies' folder is set aside";

    erase.rig.windows.autoAnswer = true;
    actions.confirmFormat(CardRef::of(*model.cardController().selectedCard()));
    EXPECT_EQ(actions.formatState(),
              FormatState::failedWith(QStringLiteral("Orvel’s copies of the files on “CARD” are on the card itself, in "
                                                     "“%1”, so the card can’t be formatted until they’re on another "
                                                     "drive.")
                                          .arg(*ready->copiesFolder)));
    EXPECT_TRUE(erase.rig.windows.confirmations.isEmpty()) << "asked " << erase.rig.windows.confirmations.size();
    EXPECT_FALSE(model.cardController().isFormatting());
    EXPECT_EQ(erase.eraser->erasures.load(), 0);
    EXPECT_TRUE(QFile::exists(card.root() + QStringLiteral("/DCIM/IMG_0001.CR3")));
}

// Entries from before copies' places and times were kept name their copies by path, and size alone calls them there:
// nothing else gives them a place, since another drive of their drive's name may stand where it was. The last look
// before an erase compares every file with its copy; an entry whose copy it finds the same is given that copy's place,
// so that the copy is looked for on its drive from then on.
TEST(CardFormat, OldEntriesWhoseCopiesTheLastLookConfirmsAreGivenTheirPlaces)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 0; i < 2; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3'000 + i, 'p'));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    Ledger &ledger = model.ledger();
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 2));
    const QHash<QString, LedgerEntry> recorded = ledger.entriesByKey();
    ASSERT_EQ(recorded.size(), 2);
    for (const LedgerEntry &entry : recorded) {
        ASSERT_TRUE(entry.hasPlace());
        LedgerEntry old = entry;
        old.copyFileSystem.clear();
        old.copyPathInFileSystem.clear();
        old.copyModifiedMsecs.reset();
        ledger.forget(entry);
        ledger.add(old, false);
    }
    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(model.cardActions().canFormatSelectedCard()) << "size alone calls the old entries' copies there";
    for (const LedgerEntry &entry : ledger.entries())
        ASSERT_FALSE(entry.hasPlace()) << "placed before the check";

    ASSERT_TRUE(formatConfirmed(rig));
    EXPECT_EQ(model.cardActions().formatState(), FormatState::formattedCard(QStringLiteral("CARD")));
    const QHash<QString, LedgerEntry> placed = ledger.entriesByKey();
    ASSERT_EQ(placed.size(), 2);
    for (const LedgerEntry &entry : placed) {
        const LedgerEntry before = recorded.value(entry.sourceKey);
        EXPECT_EQ(entry.copyFileSystem, before.copyFileSystem) << entry.sourceKey.toStdString();
        EXPECT_EQ(entry.copyPathInFileSystem, before.copyPathInFileSystem) << entry.sourceKey.toStdString();
    }
}

// Forgetting a card's history takes with it the sentence why the card was last not erased: it spoke of a copy the
// ledger no longer records, and the card's row says nothing of it from then on, the card scanned again too.
TEST(CardFormat, ForgettingACardsHistoryTakesTheSentenceWhyItWasNotErased)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.CR3"), QByteArray(3'000, 'a'));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    CardActions &actions = model.cardActions();
    ASSERT_NO_FATAL_FAILURE(refusedAtTheLastLook(erase, card, destination.path()));
    const CardRef offered = CardRef::of(*model.cardController().selectedCard());

    model.historyController().confirmForgetHistory(offered);
    ASSERT_EQ(model.ledger().count(), 0);
    EXPECT_EQ(actions.formatState(), FormatState{}) << actions.formatState().text.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !model.cardController().isScanning(); }));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    EXPECT_EQ(actions.formatState(), FormatState{}) << actions.formatState().text.toStdString();
}

// The card an erase holds is recorded before the eraser first unmounts it, and the record says the format was asked
// from the go-ahead on, before the format is asked: a kill from there on leaves a start that looks for the card under
// a new file system. Given back (or erased and mounted again), the card leaves no record.
TEST(CardFormat, TheHeldCardIsRecordedBeforeItsFirstUnmountAndMarkedBeforeTheFormat)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.JPG"), QByteArray(3'000, 'a'));
    QTemporaryDir destination;
    auto runner = std::make_shared<FakeDiskRunner>();
    machineWithCardAt(*runner, card.root());
    QString recordPath;
    std::shared_ptr<RecordReadingEraser> eraser;
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
        recordPath = *parts.heldCardRecord;
        eraser = std::make_shared<RecordReadingEraser>(recordPath);
        eraser->eraser.answer.mountPoint = card.root();
        parts.formatter = std::make_shared<CardFormatter>(runner, eraser);
        // The card's device, as the kernel's mount table shows it.
        parts.mountTable = [root = card.root()] {
            MountEntry entry;
            entry.major = 8;
            entry.minor = 17;
            entry.source = QStringLiteral("/dev/sdb1");
            entry.mountPoint = root;
            entry.mountOptions = QStringLiteral("rw,nosuid,nodev");
            entry.fsType = QStringLiteral("fuseblk");
            return QList<MountEntry>{entry};
        };
    });
    AppModel &model = *rig.model;
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 1));
    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    rig.mounts->volumeFacts[card.root()].device = QStringLiteral("8:17");
    ASSERT_TRUE(formatConfirmed(rig));
    ASSERT_EQ(model.cardActions().formatState().kind, FormatState::formatted);

    ASSERT_TRUE(eraser->beforeUnmount) << "the held card was not recorded before its first unmount";
    EXPECT_EQ(eraser->beforeUnmount->device, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(eraser->beforeUnmount->mountPoint, card.root());
    EXPECT_FALSE(eraser->beforeUnmount->formatAsked);
    ASSERT_TRUE(eraser->beforeFormat);
    EXPECT_TRUE(eraser->beforeFormat->formatAsked) << "a kill during the format would leave the card without a word";
    EXPECT_EQ(eraser->beforeFormat->device, QStringLiteral("/dev/sdb1"));
    EXPECT_FALSE(QFile::exists(recordPath)) << "the card erased and mounted again is still recorded as held";
}

// What an erase came to stays said when its card leaves a moment later: its row goes, and the status line says it.
TEST(CardFormat, TheOutcomeOfACardPulledAfterItsRefusalIsSaidOnTheStatusLine)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0001.CR3"), QByteArray(3'000, 'a'));
    QTemporaryDir destination;
    EraseRig erase(card);
    ModelRig &rig = erase.rig;
    AppModel &model = erase.model;
    CardActions &actions = model.cardActions();
    ASSERT_NO_FATAL_FAILURE(refusedAtTheLastLook(erase, card, destination.path()));
    const QString refusal = actions.formatState().text;
    ASSERT_TRUE(refusal.contains(QStringLiteral("wasn’t formatted"))) << refusal.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !model.cardController().isScanning(); }));

    rig.mounts->unmount(card.root());
    ASSERT_TRUE(waitUntil([&] { return model.watcher().cards().isEmpty(); }));
    EXPECT_EQ(model.statusLine().text(), refusal);
    EXPECT_TRUE(rig.windows.told.isEmpty()) << "what happened on its own is said in no box over the window";
}
