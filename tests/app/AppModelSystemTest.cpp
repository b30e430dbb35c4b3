#include "app/AppModel.h"
#include "app/ModelFixture.h"
#include "app/TestCardsMountSource.h"
#include "app/onboarding/OnboardingApplier.h"
#include "engine/UDisksEraser.h"
#include "platform/ProcessRunner.h"
#include "platform/DeviceWork.h"
#include "platform/MountMonitor.h"
#include "platform/MountTable.h"
#include "scanning/Ledger.h"
#include "support/CardImage.h"
#include "support/DamagingFolder.h"
#include "support/SentencePrinters.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

void writeClips(CardImage &image)
{
    image.write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j'));
    image.write(QStringLiteral("DCIM/100CANON/IMG_0002.CR3"), QByteArray(90000, 'r'));
    image.write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.XML"), QByteArray("<xml/>"));
}

// A model on the system's real mounts, UDisks2 and disk tools, with temporary stores.
struct RealModel
{
    QTemporaryDir folder;
    QTemporaryDir destination;
    std::unique_ptr<DefaultsStore> defaults;
    FakeWindows windows;
    std::unique_ptr<AppModel> model;

    // `followDrives`: the model follows the kernel's mount table, as the application does, for the destination and
    // the favourites.
    // `patience`: how a card that a program still uses is asked again to unmount.
    // `formatter`: how cards are erased; none: as the application does.
    explicit RealModel(bool followDrives = false, BusyPatience patience = {},
                       std::shared_ptr<const CardFormatter> formatter = nullptr)
    {
        defaults = std::make_unique<DefaultsStore>(folder.path() + QStringLiteral("/Orvel.conf"));
        AppModel::Parts parts = quietParts(folder.path(), defaults.get());
        parts.busyPatience = std::move(patience);
        parts.formatter = std::move(formatter);
        // The machine's other cards (another test run's, a reader's) would take the selection from the test's card.
        parts.watcher = testCardsWatcher();
        if (followDrives)
            parts.driveMonitor = std::make_unique<MountMonitor>();
        model = std::make_unique<AppModel>(std::move(parts));
        model->setWindows(&windows);
        model->settings().setLastProject(QStringLiteral("System"));
        model->settings().setDestinationPath(destination.path());
    }

    // A card image with a few clips, inserted and selected; null, with the test failed, when that did not happen.
    std::unique_ptr<CardImage> insertCard(const QString &label, bool partitioned = false)
    {
        QString error;
        auto image = partitioned ? CardImage::createPartitioned(64, label, &error) : CardImage::create(32, label, &error);
        if (!image) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        writeClips(*image);
        const QString mountPoint = image->mountPoint();
        if (!waitUntil([&] { return model->cardController().selectedCardID() == mountPoint; })) {
            ADD_FAILURE() << "the card was not selected";
            return nullptr;
        }
        return image;
    }

    // A partitioned card image with a few clips, inserted, scanned, offloaded whole and ready to be erased; null, with
    // the test failed, when that did not happen.
    std::unique_ptr<CardImage> offloadedCard(const QString &label)
    {
        auto image = insertCard(label, true);
        if (!image)
            return nullptr;
        // The files were written after the mount: scan again to see them.
        model->cardController().select(*model->cardController().selectedCard(), false);
        if (!waitForSession(image->mountPoint())) {
            ADD_FAILURE() << "the card was not scanned";
            return nullptr;
        }
        offloadAll();
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        if (!model->cardActions().canFormatSelectedCard()) {
            ADD_FAILURE() << "the offloaded card may not be erased";
            return nullptr;
        }
        return image;
    }

    bool waitForSession(const QString &path, int msecs = HangLimit::msecs)
    {
        return waitUntil(
            [&] {
                return model->cardController().session() && model->cardController().session()->card().url == path
                    && !model->cardController().isScanning();
            },
            msecs);
    }

    void offloadAll()
    {
        ASSERT_TRUE(waitUntil([&] { return model->offloadController().offloadBlocker() == std::nullopt; }))
            << model->offloadController().offloadBlocker().value_or(QString()).toStdString();
        model->offloadController().startOffload();
        ASSERT_TRUE(waitUntil(
            [&] { return model->cardController().session()->phase() == OffloadSession::Phase::finished; },
            HangLimit::copyMsecs));
        ASSERT_TRUE(
            waitUntil([&] { return model->cardController().cardInventory()->newClips.isEmpty(); }));
    }
};

} // namespace

TEST(AppModelSystem, ARealCardIsSelectedScannedOffloadedRecordedAndEjected)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto image = real.insertCard(QStringLiteral("ORVELMODEL"));
    ASSERT_TRUE(image);
    const QString mountPoint = image->mountPoint();
    // The files were written after the mount: scan again to see them.
    const std::optional<CardVolume> card = real.model->cardController().selectedCard();
    ASSERT_TRUE(card);
    real.model->cardController().select(*card, false);
    ASSERT_TRUE(real.waitForSession(mountPoint));
    EXPECT_EQ(real.model->cardController().cardInventory()->newClips.size(), 3);

    real.offloadAll();
    EXPECT_EQ(real.model->cardController().session()->summary()->copied, 3);
    EXPECT_EQ(real.model->ledger().count(), 3);
    for (const LedgerEntry &entry : real.model->ledger().entries())
        EXPECT_TRUE(QFileInfo(entry.destinationPath).isFile()) << entry.destinationPath.toStdString();
    EXPECT_TRUE(real.model->cardActions().canFormatSelectedCard());

    QSignalSpy ejected(&real.model->cardActions(), &CardActions::ejectFinished);
    real.model->cardActions().ejectCard(*card);
    ASSERT_TRUE(ejected.wait(HangLimit::msecs));
    EXPECT_EQ(real.model->cardActions().ejectFailure(*card), std::nullopt);
    // No loop device holds the image any more (its number may serve another card of the machine already).
    EXPECT_FALSE(image->isAttached()) << "the card image is still attached";
    // Other cards may be in this machine's readers: only this one is looked at.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<CardVolume> listed = real.model->watcher().cards();
            return std::none_of(listed.begin(), listed.end(), [&](const CardVolume &c) { return c.url == card->url; });
        }));
    EXPECT_TRUE(real.model->cardController().session()->cardRemoved()) << "the finished summary stays until Done";
    real.model->cardController().finishSession();
    EXPECT_NE(real.model->cardController().selectedCardID(), std::optional(card->url))
        << "the card that left stayed selected";
}

// A file still open on the card when Eject is chosen (a thumbnail still being read) makes the first unmount fail as
// busy; the eject asks again and succeeds once the file is closed, instead of telling the user "target is busy". A
// program that keeps its file open past the patience leaves the card as it is, and the user is told what to do.
struct HeldFile
{
    const char *name;
    bool closedWhenToldBusy;
    std::optional<QString> error; // "%1" is the card's label
};

class EjectWhileHeld : public ::testing::TestWithParam<HeldFile>
{};

TEST_P(EjectWhileHeld, ACardIsEjectedOnceItsOpenFileIsClosedAndLeftMountedWithASentenceOtherwise)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const HeldFile &held = GetParam();
    // The eject's worker says when it was told busy: only then is the file closed, or never while it asks.
    const auto toldBusy = std::make_shared<std::atomic<bool>>(false);
    RealModel real(false, BusyPatience{.length = held.closedWhenToldBusy ? BusyPatience::standard
                                                                          : std::chrono::milliseconds(300),
                                       .toldBusy = [toldBusy] { *toldBusy = true; }});
    auto image = real.insertCard(QStringLiteral("ORVELBUSY"));
    ASSERT_TRUE(image);
    const std::optional<CardVolume> card = real.model->cardController().selectedCard();
    ASSERT_TRUE(card);

    QFile reading(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG")));
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    QSignalSpy ejected(&real.model->cardActions(), &CardActions::ejectFinished);
    real.model->cardActions().ejectCard(*card);
    if (held.closedWhenToldBusy) {
        const bool busy = waitUntil([&] { return toldBusy->load(); });
        reading.close();
        ASSERT_TRUE(busy) << "the first unmount did not meet the open file";
    }
    ASSERT_TRUE(ejected.count() > 0 || ejected.wait(HangLimit::msecs));
    EXPECT_TRUE(toldBusy->load()) << "the unmount never met the open file";
    // As text, so that a failure prints the sentence.
    EXPECT_EQ(real.model->cardActions().ejectFailure(*card).value_or(QStringLiteral("(none)")).toStdString(),
              (held.error ? held.error->arg(image->label()) : QStringLiteral("(none)")).toStdString());
    EXPECT_EQ(image->isAttached(), held.error.has_value());
    if (held.error) {
        EXPECT_TRUE(reading.seek(0) && reading.read(3).size() == 3) << "the card went from under the open file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EjectWhileHeld,
    ::testing::Values(HeldFile{"closedWhileAsked", true, std::nullopt},
                      HeldFile{"keptOpen", false,
                               QStringLiteral("Couldn’t eject %1: Another program is using it. Close it and try "
                                              "again.")}),
    [](const ::testing::TestParamInfo<HeldFile> &info) { return std::string(info.param.name); });

// A program keeps a file open on the card while it is erased, and the user quits: the erase stops asking the card to
// unmount at once (the patience here would outlast any quit), the quit does not wait for it, and the card is left as
// it is.
TEST(AppModelSystem, QuittingWhileTheErasedCardIsBusyEndsTheErasesAskingAndLeavesTheCardAsItIs)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const auto toldBusy = std::make_shared<std::atomic<bool>>(false);
    RealModel real(false, BusyPatience{.length = std::chrono::hours(1), .toldBusy = [toldBusy] { *toldBusy = true; }});
    auto image = real.offloadedCard(QStringLiteral("ORVELQUIT"));
    ASSERT_TRUE(image);

    const QString held = image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"));
    const int reading = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    real.windows.autoAnswer = true;
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    const bool busy = waitUntil([&] { return toldBusy->load(); });
    const bool quit = real.model->shutDown(QDeadlineTimer(HangLimit::msecs));
    ::close(reading);
    ASSERT_TRUE(busy) << "the erase did not meet the open file";
    EXPECT_TRUE(quit) << "the quit waited for the erase asking the busy card";
    QFile kept(held);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the card is no longer mounted where it was";
    EXPECT_EQ(kept.readAll(), QByteArray(40000, 'j'));
}

TEST(AppModelSystem, AnOffloadedCardIsErasedAndComesBackEmptyUnderItsLabelUnlessAFileArrivedAfterTheConfirmation)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto image = real.offloadedCard(QStringLiteral("ORVELERASE"));
    ASSERT_TRUE(image);

    // A file the camera adds while the question is open: the last look refuses the erase.
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    ASSERT_EQ(real.windows.confirmations.size(), 1);
    EXPECT_EQ(real.windows.confirmations.first().kind, Confirmation::format);
    const QString late = image->write(QStringLiteral("DCIM/100CANON/IMG_0003.JPG"), QByteArray(5000, 'n'));
    QSignalSpy formatted(&real.model->cardActions(), &CardActions::formatFinished);
    real.windows.pendingAnswer(true);
    ASSERT_TRUE(formatted.wait(HangLimit::msecs));
    EXPECT_EQ(real.model->cardActions().formatState(),
              FormatState::failedWith(
                  QStringLiteral("“DCIM/100CANON/IMG_0003.JPG” isn’t offloaded yet, so %1 wasn’t formatted.")
                      .arg(image->label())));
    EXPECT_TRUE(QFileInfo::exists(late));

    // Without it: erased, mounted again under its label, selected again with nothing on it.
    ASSERT_TRUE(QFile::remove(late));
    real.windows.autoAnswer = true;
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    ASSERT_TRUE(formatted.wait(HangLimit::msecs));
    EXPECT_EQ(real.model->cardActions().formatState(), FormatState::formattedCard(image->label()));
    ASSERT_TRUE(waitUntil(
        [&] { return real.model->cardController().session() && !real.model->cardController().isScanning(); }));
    const std::optional<CardVolume> again = real.model->cardController().selectedCard();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, image->label());
    EXPECT_EQ(real.model->offloadController().offloadBlocker(), QStringLiteral("This card is empty"));
    EXPECT_EQ(real.model->cardActions().formatState(), FormatState::formattedCard(image->label()));
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(again->url).isEmpty(everything));
    EXPECT_EQ(real.model->ledger().count(), 3) << "the copies and their records stay";
}

namespace {

// UDisks2's own erase, with something done on the erasing thread while the card is held still, before its check.
class MeanwhileEraser final : public DiskEraser
{
public:
    explicit MeanwhileEraser(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile)) {}

    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint, const EraseChecks &checks) const override
    {
        EraseChecks held = checks;
        held.whileHeld = [&](const QString &heldAt) {
            m_meanwhile();
            return checks.whileHeld(heldAt);
        };
        return m_real.erase(device, fileSystem, name, expectedMountPoint, held);
    }

    CardLeft makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                          std::function<void()> busy) const override
    {
        return m_real.makeWritable(device, heldAt, std::move(stop), std::move(busy));
    }

private:
    std::function<void()> m_meanwhile;
    UDisksEraser m_real;
};

} // namespace

// Cameras give every card one label, and UDisks2 mounts each at the first free place of that name. While the card is
// held for its check, the other card of its label leaves its place and comes back at another (the place was taken for
// a moment), so the held card is given back at that place, not at its own. It is the same card: its row and the
// selection follow it there, with no departure or arrival, and the erase's outcome is its own (the file that came).
TEST(AppModelSystem, ACardGivenBackAtAnotherPlaceWhileAnotherOfItsLabelCameAndWentKeepsItsRowAndTellsWhyItStayed)
{
    ORVEL_REQUIRE_REAL_CARDS();
    // Both cards are given one name, so they carry one label: this run's own, which no other card takes.
    const QString label = QStringLiteral("TWIN");
    std::unique_ptr<CardImage> other;
    std::atomic<bool> cameAndWent = false;
    const auto meanwhile = [&] {
        const QString place = other->mountPoint();
        QString why;
        if (!other->unmount(&why))
            return ADD_FAILURE() << why.toStdString(), void();
        QDir().mkdir(place);
        const bool mounted = other->mount(&why);
        QDir().rmdir(place);
        if (!mounted)
            return ADD_FAILURE() << why.toStdString(), void();
        cameAndWent = other->mountPoint() != place;
    };
    RealModel real(false, {},
                   std::make_shared<CardFormatter>(std::make_shared<ProcessRunner>(),
                                                   std::make_shared<MeanwhileEraser>(meanwhile)));
    QString error;
    other = CardImage::create(32, label, &error);
    ASSERT_TRUE(other) << error.toStdString();
    const QString first = other->mountPoint();
    ASSERT_TRUE(waitUntil([&] { return real.model->cardController().selectedCardID() == first; }));
    auto image = real.offloadedCard(label);
    ASSERT_TRUE(image);
    const CardVolume card = *real.model->cardController().selectedCard();
    ASSERT_EQ(card.url.toStdString(), QString(first + QStringLiteral("1")).toStdString());
    ASSERT_TRUE(card.uuid);

    // The card stays listed, and selected, whatever is told meanwhile.
    const auto listed = [&] {
        const QList<CardVolume> cards = real.model->watcher().cards();
        return std::any_of(cards.begin(), cards.end(), [&](const CardVolume &c) { return c.uuid == card.uuid; });
    };
    QStringList gone;
    QObject::connect(&real.model->watcher(), &VolumeWatcher::cardsChanged, [&] {
        if (!listed())
            gone << QStringLiteral("left the list");
    });
    QObject::connect(&real.model->cardController(), &CardController::selectedCardIDChanged, [&] {
        const std::optional<CardVolume> selected = real.model->cardController().selectedCard();
        if (!selected || selected->uuid != card.uuid)
            gone << QStringLiteral("lost the selection");
    });

    real.model->cardActions().confirmFormat(CardRef::of(card));
    ASSERT_EQ(real.windows.confirmations.size(), 1);
    image->write(QStringLiteral("DCIM/100CANON/IMG_0003.JPG"), QByteArray(5000, 'n'));
    QSignalSpy formatted(&real.model->cardActions(), &CardActions::formatFinished);
    real.windows.pendingAnswer(true);
    ASSERT_TRUE(formatted.wait(HangLimit::msecs));
    ASSERT_TRUE(cameAndWent) << "the other card did not come back at another place";

    EXPECT_EQ(real.model->cardActions().formatState(),
              FormatState::failedWith(QStringLiteral("“DCIM/100CANON/IMG_0003.JPG” isn’t offloaded yet, so %1 wasn’t "
                                                     "formatted.")
                                          .arg(image->label())));
    EXPECT_EQ(gone.join(u", ").toStdString(), "");
    const std::optional<CardVolume> selected = real.model->cardController().selectedCard();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->uuid, card.uuid);
    EXPECT_EQ(selected->url.toStdString(), first.toStdString()) << "given back at the place the other card left";
    EXPECT_EQ(real.model->cardController().selectedCardID().value_or(QString()).toStdString(), first.toStdString());
    EXPECT_FALSE(real.model->cardController().isUnseen(first)) << "taken in as a card that arrived";
    QStringList places;
    for (const CardVolume &listedCard : real.model->watcher().cards())
        places << listedCard.url;
    EXPECT_EQ(places.join(u' ').toStdString(), (QStringList{first, other->mountPoint()}).join(u' ').toStdString());
    // What stopped the erase is shown, read where the card is now.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<CardInventory> inventory = real.model->cardController().cardInventory();
        return inventory && inventory->newClips.size() == 1;
    }));
    const Clip late = real.model->cardController().cardInventory()->newClips.first();
    EXPECT_EQ(late.url.toStdString(), QString(first + QStringLiteral("/DCIM/100CANON/IMG_0003.JPG")).toStdString());
    EXPECT_EQ(real.model->cardController().session()->card().url.toStdString(), first.toStdString());
}

namespace {

// The disk tools as the application runs them, which do `first` once they are armed, before the first command: what
// happens between the user's yes and the erase's first look at the card.
class FirstThenRunner final : public CommandRunner
{
public:
    explicit FirstThenRunner(std::function<void()> first) : m_first(std::move(first)) {}

    std::atomic<bool> armed = false;

    CommandRun run(const QString &program, const QStringList &arguments) const override
    {
        if (armed)
            std::call_once(m_once, m_first);
        return m_real.run(program, arguments);
    }

private:
    std::function<void()> m_first;
    mutable std::once_flag m_once;
    ProcessRunner m_real;
};

std::optional<MountEntry> mountAt(const QString &mountPoint)
{
    for (const MountEntry &entry : MountTable::read())
        if (entry.mountPoint == mountPoint)
            return entry;
    return std::nullopt;
}

} // namespace

// Two cards of one label, the other with the same names, sizes and times as the confirmed card's files but other
// bytes. Between the user's yes and the erase's first look at the card, both are pulled and plugged again, and the
// other card takes the confirmed card's mount point: the erase neither holds nor checks it (its bytes would have
// marked the confirmed card's true copies found wanting), marks nothing, erases nothing, and the confirmed card, found
// again where it is now, says where it no longer is.
TEST(AppModelSystem, AnotherCardOfItsLabelAtTheConfirmedCardsPlaceIsNeitherHeldNorErased)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const QString label = QStringLiteral("SWAP");
    std::unique_ptr<CardImage> other;
    std::unique_ptr<CardImage> image;
    std::optional<MountEntry> otherThere; // the other card's mount at the confirmed card's place, once swapped
    const auto swap = [&] {
        const QString confirmedAt = image->mountPoint();
        const QString otherAt = other->mountPoint();
        QString why;
        if (!image->unmount(&why) || !other->unmount(&why))
            return ADD_FAILURE() << why.toStdString(), void();
        // The other card's old place is still taken when it comes back: it lands at the confirmed card's.
        QDir().mkdir(otherAt);
        const bool mounted = other->mount(&why);
        QDir().rmdir(otherAt);
        if (!mounted || other->mountPoint() != confirmedAt)
            return ADD_FAILURE() << "the other card came back at " << other->mountPoint().toStdString() << " "
                                 << why.toStdString(),
                   void();
        otherThere = mountAt(confirmedAt);
        if (!image->mount(&why))
            return ADD_FAILURE() << why.toStdString(), void();
    };
    const auto runner = std::make_shared<FirstThenRunner>(swap);
    std::atomic<int> held = 0;
    RealModel real(false, {},
                   std::make_shared<CardFormatter>(runner, std::make_shared<MeanwhileEraser>([&held] { ++held; })));
    QString error;
    other = CardImage::createPartitioned(64, label, &error);
    ASSERT_TRUE(other) << error.toStdString();
    const QString first = other->mountPoint();
    ASSERT_TRUE(waitUntil([&] { return real.model->cardController().selectedCardID() == first; }));
    image = real.offloadedCard(label);
    ASSERT_TRUE(image);
    const CardVolume card = *real.model->cardController().selectedCard();
    ASSERT_EQ(card.url.toStdString(), QString(first + QStringLiteral("1")).toStdString());
    // The same names, sizes and times, other bytes.
    for (const QString &name : {QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QStringLiteral("DCIM/100CANON/IMG_0002.CR3"),
                                QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.XML")}) {
        const QFileInfo confirmed(image->path(name));
        const QString copy = other->write(name, QByteArray(confirmed.size(), 'x'));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(confirmed.lastModified(), QFileDevice::FileModificationTime));
    }
    const qsizetype recorded = real.model->ledger().count();
    ASSERT_GT(recorded, 0);

    real.model->cardActions().confirmFormat(CardRef::of(card));
    ASSERT_EQ(real.windows.confirmations.size(), 1);
    QSignalSpy formatted(&real.model->cardActions(), &CardActions::formatFinished);
    runner->armed = true;
    real.windows.pendingAnswer(true);
    ASSERT_TRUE(formatted.wait(HangLimit::msecs));
    ASSERT_TRUE(otherThere) << "the other card did not take the confirmed card's place";

    const QString sentence =
        QStringLiteral("%1 is no longer where it was when you confirmed, so it wasn’t formatted.").arg(image->label());
    EXPECT_EQ(held.load(), 0) << "the other card was held and checked";
    // Still where the swap mounted it, writable.
    const std::optional<MountEntry> otherNow = mountAt(card.url);
    ASSERT_TRUE(otherNow);
    EXPECT_EQ(otherNow->source, otherThere->source);
    EXPECT_FALSE(otherNow->mountOptions.split(u',').contains(QStringLiteral("ro")));
    EXPECT_EQ(QFile(other->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))).size(), 40000) << "erased";
    EXPECT_EQ(QFile(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))).size(), 40000) << "erased";
    EXPECT_EQ(real.model->ledger().count(), recorded);
    for (const LedgerEntry &entry : real.model->ledger().entriesByKey())
        EXPECT_FALSE(entry.copyFoundWanting) << entry.sourceRelativePath.toStdString();
    // The confirmed card keeps its row where it is now, with the sentence.
    const QString confirmedNow = image->mountPoint();
    EXPECT_EQ(confirmedNow.toStdString(), first.toStdString());
    EXPECT_EQ(real.model->cardActions().refusal(CardVolume{confirmedNow, card.name, card.uuid}), sentence);
    EXPECT_EQ(real.model->cardActions().formatState(), FormatState::failedWith(sentence));
}

TEST(AppModelSystem, ACopyDamagedOnItsWayIsNeitherKeptNorRecordedAndTheCardIsNotErased)
{
    ORVEL_REQUIRE_REAL_CARDS();
    // The raw file is planned as "…_System_0002.cr3".
    DamagingFolder damaging(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("System_0002"));
    ASSERT_FALSE(damaging.path().isEmpty()) << damaging.error().toStdString();
    RealModel real;
    real.model->settings().setDestinationPath(damaging.path());
    auto image = real.insertCard(QStringLiteral("ORVELFAULT"));
    ASSERT_TRUE(image);
    const QString mountPoint = image->mountPoint();
    real.model->cardController().select(*real.model->cardController().selectedCard(), false);
    ASSERT_TRUE(real.waitForSession(mountPoint));

    ASSERT_TRUE(
        waitUntil([&] { return real.model->offloadController().offloadBlocker() == std::nullopt; }));
    real.model->offloadController().startOffload();
    ASSERT_TRUE(waitUntil(
        [&] { return real.model->cardController().session()->phase() == OffloadSession::Phase::finished; },
        HangLimit::copyMsecs));
    const OffloadSummary summary = *real.model->cardController().session()->summary();
    EXPECT_EQ(summary.copied, 2);
    EXPECT_EQ(summary.failed, 1);
    ASSERT_EQ(summary.failures.size(), 1);
    EXPECT_TRUE(summary.failures.first().contains(QLatin1String("IMG_0002"))) << summary.failures.first().toStdString();

    // Nothing at the destination carries the damaged file's name, finished or half-done.
    QStringList names;
    QDirIterator files(damaging.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << files.nextFileInfo().fileName();
    EXPECT_EQ(names.filter(QStringLiteral("System_0002")), QStringList()) << names.join(u' ').toStdString();
    EXPECT_EQ(real.model->ledger().count(), 2);
    for (const LedgerEntry &entry : real.model->ledger().entries())
        EXPECT_FALSE(entry.sourceRelativePath.contains(QLatin1String("IMG_0002")));

    ASSERT_TRUE(waitUntil([&] { return !real.model->cardController().isScanning(); }));
    EXPECT_FALSE(real.model->cardActions().canFormatSelectedCard());
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    EXPECT_TRUE(real.windows.confirmations.isEmpty()) << "an erase was offered for a card not fully offloaded";
}

// A ledger on a disk that stops answering (a home folder on a network server that went away): the quit gives up on its
// last save within the budget, and the model's end then does not wait for that save for ever either.
TEST(AppModelSystem, AQuitThatGaveUpOnTheLedgersSaveDoesNotWaitForItAgainAtTheEnd)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    DamagingFolder store(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("//"));
    ASSERT_FALSE(store.path().isEmpty()) << store.error().toStdString();
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
        parts.ledger = std::make_shared<Ledger>(store.path() + QStringLiteral("/ledger.json"));
    });
    // The start's look at an earlier run's copies is over before the folder stops answering.
    ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer(HangLimit::msecs)));
    store.stopAnswering();

    LedgerEntry entry;
    entry.sourceKey = QStringLiteral("1234-ABCD|DCIM/A.JPG|10|nodate");
    entry.destinationPath = QStringLiteral("/srv/Footage/a_0001.jpg");
    entry.size = 10;
    entry.sha256 = QString(64, u'0');
    entry.offloadedAt = QDateTime::currentDateTimeUtc();
    rig.model->ledger().add(entry, false);
    EXPECT_FALSE(rig.model->shutDown(QDeadlineTimer(500))) << "the save reached a folder that does not answer";
    // Returns: the ledger, whose writer still waits on the folder, is left to it.
    rig.model.reset();
    store.kill();
}

namespace {

// A burst of stills of one size shot in one second, as a camera's raw stills are: numbers `from` to `to`.
void writeBurst(CardImage &card, int from, int to)
{
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    for (int n = from; n <= to; ++n) {
        const QString path = card.write(QStringLiteral("DCIM/100CANON/IMG_%1.CR3").arg(n, 4, 10, QChar(u'0')),
                                        QByteArray(60000, char('a' + n)));
        ASSERT_TRUE(TestTree::setModificationTime(path, second)) << path.toStdString();
    }
}

// The copy the ledger records for a card file, by the file's name.
// The newest recorded copy of the card file.
QString copyOf(const Ledger &ledger, const QString &fileName)
{
    QString newest;
    for (const LedgerEntry &entry : ledger.entries()) {
        if (entry.sourceRelativePath.endsWith(fileName))
            newest = entry.destinationPath;
    }
    return newest;
}

// The card scanned again, selected as the user selects it whatever other drive came or went meanwhile.
void rescan(RealModel &real, const QString &cardMountPoint)
{
    std::optional<CardVolume> card;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const CardVolume &listed : real.model->watcher().cards())
                if (listed.url == cardMountPoint)
                    card = listed;
            return card.has_value();
        }));
    real.model->cardController().select(*card, false);
    ASSERT_TRUE(real.waitForSession(cardMountPoint))
        << "selected " << real.model->cardController().selectedCardID().value_or(QString()).toStdString()
        << ", busy " << real.model->cardController().isBusy() << ", scanning "
        << real.model->cardController().isScanning();
}

// An offload of everything new, its summary put away as Done does, so that a drive arriving next is selected.
void offloadAndFinish(RealModel &real)
{
    ASSERT_NO_FATAL_FAILURE(real.offloadAll());
    real.model->cardController().finishSession();
}

// A drive mounted: the model lists it, as it lists every drive that arrives, before the test goes on.
void arrived(RealModel &real, const CardImage &drive)
{
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<CardVolume> listed = real.model->watcher().cards();
            return std::any_of(listed.begin(), listed.end(),
                               [&](const CardVolume &card) { return card.url == drive.mountPoint(); });
        }))
        << drive.mountPoint().toStdString() << " was not taken in";
}

// A card holding a burst of `count` stills alone.
std::unique_ptr<CardImage> burstCard(RealModel &real, int count)
{
    auto card = real.insertCard(QStringLiteral("ORVELBURST"));
    if (!card)
        return nullptr;
    for (const QString &inserted : filesBelow(card->mountPoint()))
        QFile::remove(card->path(inserted));
    writeBurst(*card, 1, count);
    return card;
}

// A backup drive with its destination folder "dest".
std::unique_ptr<CardImage> drive(const QString &label)
{
    QString error;
    auto made = CardImage::create(64, label, &error);
    EXPECT_TRUE(made) << error.toStdString();
    if (made) {
        EXPECT_TRUE(QDir().mkpath(made->path(QStringLiteral("dest"))));
    }
    return made;
}

} // namespace

// Two drives of one name, or one folder reached through a link and by its own path: offloaded to one spelling of the
// destination, two copies culled there, two more photos of the burst offloaded to the other spelling. The new copies
// take names of their own, and back at the first spelling the culled photos read as without a copy, so the card is
// not offered for erasing.
TEST(AppModelSystem, ACulledCopyStaysMissingWhateverSpellingOfItsDriveAndFolderCameBetween)
{
    ORVEL_REQUIRE_REAL_CARDS();
    enum class Way { anotherMountPoint, symbolicLink };
    for (const Way way : {Way::anotherMountPoint, Way::symbolicLink}) {
        const char *what = way == Way::anotherMountPoint ? "another mount point" : "a symbolic link";
        RealModel real;
        auto backup = drive(QStringLiteral("ORVELBACKUP"));
        ASSERT_TRUE(backup);
        auto card = burstCard(real, 8);
        ASSERT_TRUE(card);
        QTemporaryDir links;
        const QString link = links.filePath(QStringLiteral("backup"));
        ASSERT_TRUE(QFile::link(backup->mountPoint(), link));
        const QString first = (way == Way::symbolicLink ? link : backup->mountPoint()) + QStringLiteral("/dest");
        real.model->settings().setDestinationPath(first);
        ASSERT_NO_FATAL_FAILURE(rescan(real, card->mountPoint()));
        ASSERT_EQ(real.model->cardController().cardInventory()->newClips.size(), 8) << what;
        ASSERT_NO_FATAL_FAILURE(offloadAndFinish(real));

        const QStringList culled{QStringLiteral("IMG_0007.CR3"), QStringLiteral("IMG_0008.CR3")};
        QStringList culledNames;
        for (const QString &file : culled) {
            const QString copy = copyOf(real.model->ledger(), file);
            culledNames << QFileInfo(copy).fileName();
            ASSERT_TRUE(QFile::remove(copy)) << copy.toStdString();
        }

        std::unique_ptr<CardImage> sameName;
        QString second = backup->mountPoint() + QStringLiteral("/dest");
        if (way == Way::anotherMountPoint) {
            // The other drive of its name takes its mount point while it is out; it comes back under another. The
            // destination is elsewhere meanwhile, as a drive at the destination's path is no card to wait for.
            real.model->settings().setDestinationPath(real.destination.path());
            ASSERT_TRUE(backup->unmount());
            sameName = drive(QStringLiteral("ORVELBACKUP"));
            ASSERT_TRUE(sameName);
            ASSERT_NO_FATAL_FAILURE(arrived(real, *sameName));
            ASSERT_TRUE(backup->mount());
            ASSERT_NO_FATAL_FAILURE(arrived(real, *backup));
            ASSERT_NE(backup->mountPoint() + QStringLiteral("/dest"), first) << what;
            second = backup->mountPoint() + QStringLiteral("/dest");
        }
        writeBurst(*card, 9, 10);
        real.model->settings().setDestinationPath(second);
        ASSERT_NO_FATAL_FAILURE(rescan(real, card->mountPoint()));
        ASSERT_NO_FATAL_FAILURE(offloadAndFinish(real));
        for (const QString &file : {QStringLiteral("IMG_0009.CR3"), QStringLiteral("IMG_0010.CR3")})
            EXPECT_FALSE(culledNames.contains(QFileInfo(copyOf(real.model->ledger(), file)).fileName(), Qt::CaseInsensitive))
                << what << ": the new copy of " << file.toStdString() << " took a culled copy's name";

        if (way == Way::anotherMountPoint) {
            ASSERT_TRUE(sameName->detach());
            ASSERT_TRUE(backup->unmount());
            ASSERT_TRUE(backup->mount());
            ASSERT_NO_FATAL_FAILURE(arrived(real, *backup));
            ASSERT_EQ(backup->mountPoint() + QStringLiteral("/dest"), first) << what;
        }
        real.model->settings().setDestinationPath(first);
        ASSERT_NO_FATAL_FAILURE(rescan(real, card->mountPoint()));
        const std::optional<CardInventory> judged = real.model->cardController().cardInventory();
        ASSERT_TRUE(judged);
        QStringList missing;
        for (const Clip &clip : judged->missing)
            missing << QFileInfo(clip.relativePath).fileName();
        EXPECT_EQ(missing, culled) << what;
        EXPECT_EQ(judged->offloaded.size(), 8) << what;
        EXPECT_FALSE(real.model->cardActions().canFormatSelectedCard()) << what;
    }
}

// A drive back under another mount point, because another drive of its name took the first one, still holds its
// copies: the card reads as offloaded there and nothing is copied again.
TEST(AppModelSystem, ADriveBackUnderAnotherMountPointStillHoldsItsCopies)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto backup = drive(QStringLiteral("ORVELBACKUP"));
    ASSERT_TRUE(backup);
    auto card = burstCard(real, 4);
    ASSERT_TRUE(card);
    real.model->settings().setDestinationPath(backup->mountPoint() + QStringLiteral("/dest"));
    ASSERT_NO_FATAL_FAILURE(rescan(real, card->mountPoint()));
    ASSERT_NO_FATAL_FAILURE(offloadAndFinish(real));
    const QList<LedgerEntry> recorded = real.model->ledger().entries();

    // The destination is elsewhere while the drives come, as a drive at the destination's path is no card to wait for.
    real.model->settings().setDestinationPath(real.destination.path());
    ASSERT_TRUE(backup->unmount());
    auto sameName = drive(QStringLiteral("ORVELBACKUP"));
    ASSERT_TRUE(sameName);
    ASSERT_NO_FATAL_FAILURE(arrived(real, *sameName));
    ASSERT_TRUE(backup->mount());
    ASSERT_NO_FATAL_FAILURE(arrived(real, *backup));
    real.model->settings().setDestinationPath(backup->mountPoint() + QStringLiteral("/dest"));
    ASSERT_NO_FATAL_FAILURE(rescan(real, card->mountPoint()));
    const std::optional<CardInventory> judged = real.model->cardController().cardInventory();
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->offloaded.size(), 4);
    EXPECT_TRUE(judged->missing.isEmpty());
    EXPECT_TRUE(judged->newClips.isEmpty());
    EXPECT_EQ(judged->copiesFolder.value_or(QString()).left(backup->mountPoint().size()), backup->mountPoint());
    EXPECT_TRUE(real.model->cardActions().canFormatSelectedCard());
    EXPECT_EQ(real.model->ledger().entries(), recorded) << "something was recorded again";
    EXPECT_TRUE(filesBelow(sameName->mountPoint()).filter(QStringLiteral(".CR3"), Qt::CaseInsensitive).isEmpty());
}

namespace {

// Changes `length` bytes of the file at `path` in place from `offset` and gives it back its modification time, as bit
// rot or an editor that keeps times would; calling it again undoes it.
void flipInPlace(const QString &path, qint64 offset, qint64 length)
{
    const QDateTime was = QFileInfo(path).lastModified();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.seek(offset));
    QByteArray bytes = file.read(length);
    for (char &byte : bytes)
        byte = char(~byte);
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), length);
    file.close();
    ASSERT_TRUE(TestTree::setModificationTime(path, was)) << path.toStdString();
}

} // namespace

// A card whose files all differ in size and time, offloaded: a copy changed in place with its time kept keeps the card
// from being erased, naming the file, and reads missing from then on.
TEST(AppModelSystem, ACopyChangedWithItsTimeKeptKeepsTheCardFromBeingErasedAndReadsMissing)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto image = real.offloadedCard(QStringLiteral("ORVELGATE"));
    ASSERT_TRUE(image);
    real.windows.autoAnswer = true;
    QSignalSpy formatted(&real.model->cardActions(), &CardActions::formatFinished);
    const auto format = [&] {
        real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
        EXPECT_TRUE(formatted.wait(HangLimit::msecs));
        return real.model->cardActions().formatState();
    };
    const auto refused = [label = image->label()](const char *file) {
        return FormatState::failedWith(QStringLiteral("The copy of “DCIM/100CANON/%1” at the destination doesn’t match "
                                                      "the file on %2, so it wasn’t formatted.")
                                           .arg(QLatin1String(file), label));
    };

    const QString copy = copyOf(real.model->ledger(), QStringLiteral("IMG_0002.CR3"));
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_NO_FATAL_FAILURE(flipInPlace(copy, 45000, 1));
    EXPECT_EQ(format(), refused("IMG_0002.CR3"));
    // The copy found wanting is a missing copy from then on (copying it again is the card-format test's), so the card
    // is no longer offered for erasing, and nothing on it was erased.
    CardController &cards = real.model->cardController();
    ASSERT_TRUE(cards.cardInventory());
    EXPECT_EQ(cards.cardInventory()->missing.size(), 1);
    EXPECT_FALSE(real.model->cardActions().canFormatSelectedCard());
    EXPECT_TRUE(QFile::exists(image->path(QStringLiteral("DCIM/100CANON/IMG_0002.CR3"))));
}

// A destination chosen on a drive in the first-run wizard, kept as the default favourite, its drive back under another
// mount point because another drive of its name took the first one meanwhile: the destination and the favourite are
// where their drive is now as soon as it mounts, never the other drive's folder at the old mount point, which reads as
// not connected while their drive is away, and the drive is never offered as a card, while the other drive is.
TEST(AppModelSystem, TheDestinationAndItsFavouriteFollowTheirDriveToAnotherMountPointAndTheDriveIsNoCard)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real(true);
    auto backup = drive(QStringLiteral("ORVELFOLLOW"));
    ASSERT_TRUE(backup);
    const QString first = backup->mountPoint() + QStringLiteral("/dest");
    OnboardingDraft draft;
    draft.destinationPath = first;
    draft.makeDefaultDestination = true;
    draft.useNow = true;
    const OnboardingApplied applied = OnboardingApplier::apply(draft, real.model->settings(),
                                                               real.model->destinations(), real.model->presets());
    ASSERT_TRUE(applied.problems.isEmpty()) << applied.problems.join(u' ').toStdString();
    ASSERT_EQ(real.model->settings().destinationPath(), first);
    const auto listed = [&](const QString &mountPoint) {
        const QList<CardVolume> cards = real.model->watcher().cards();
        return std::any_of(cards.cbegin(), cards.cend(), [&](const CardVolume &card) { return card.url == mountPoint; });
    };
    real.model->watcher().refresh();
    ASSERT_FALSE(listed(backup->mountPoint()));

    // The other drive of its name takes its mount point while it is out: that one is a card like any other.
    ASSERT_TRUE(backup->unmount());
    auto other = drive(QStringLiteral("ORVELFOLLOW"));
    ASSERT_TRUE(other);
    ASSERT_EQ(other->mountPoint() + QStringLiteral("/dest"), first);
    ASSERT_NO_FATAL_FAILURE(arrived(real, *other));
    DestinationController &destination = real.model->destinationController();
    ASSERT_TRUE(QFileInfo(first).isDir());
    // A reading asked for now comes after the other drive's mount, whatever the mount's own readings did.
    destination.refresh();
    ASSERT_TRUE(waitUntil([&] { return !destination.readings().isReading(first); }));
    ASSERT_EQ(destination.factsPath(), first);
    ASSERT_TRUE(destination.facts());
    EXPECT_FALSE(destination.facts()->isDirectory) << "the other drive's folder reads as the destination";
    EXPECT_EQ(destination.readings().known(first), destination.facts()) << "the favourite reads the same";

    QStringList everListed;
    QObject::connect(&real.model->watcher(), &VolumeWatcher::cardsChanged, [&] {
        for (const CardVolume &card : real.model->watcher().cards())
            everListed << card.url;
    });
    ASSERT_TRUE(backup->mount());
    const QString second = backup->mountPoint() + QStringLiteral("/dest");
    ASSERT_NE(second, first);
    // Within a bound that only a hang reaches: the drive's mount is what moves them.
    EXPECT_TRUE(waitUntil([&] { return real.model->settings().destinationPath() == second; }))
        << "the destination stayed at " << real.model->settings().destinationPath().value_or(QString()).toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<FavoriteDestination> favorite = real.model->destinations().defaultFavorite();
            return favorite && favorite->path == second;
        }))
        << "the favourite stayed at the other drive's folder";
    EXPECT_TRUE(waitUntil(
        [&] {
            const DestinationController &destination = real.model->destinationController();
            return destination.factsPath() == second && destination.facts() && destination.facts()->isDirectory;
        }))
        << "the destination does not read as connected";

    // Whatever the watcher heard of the drive, and whatever it finds mounted now, the drive is no card.
    real.model->watcher().refresh();
    EXPECT_FALSE(listed(backup->mountPoint()));
    EXPECT_FALSE(everListed.contains(backup->mountPoint())) << "the destination's drive was listed as a card";
    EXPECT_NE(real.model->cardController().selectedCardID(), std::optional<QString>(backup->mountPoint()));
    EXPECT_TRUE(listed(other->mountPoint()));
}
