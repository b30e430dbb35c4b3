#include "app/ModelFixture.h"
#include "engine/FakeDisks.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.offloadController().offloadBlocker(); }, 10000));
    model.offloadController().startOffload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model.cardController().session()
                && model.cardController().session()->phase() == OffloadSession::Phase::finished
                && model.cardController().cardInventory()
                && model.cardController().cardInventory()->offloaded.size() == files;
        },
        30000));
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
    rig.windows.autoAnswer = true;
    model.cardActions().confirmFormat(CardRef::of(*model.cardController().selectedCard()));
    ASSERT_TRUE(model.isFormatting());
    // A card arriving during the erase is neither selected nor asked about yet.
    rig.mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.importPrompter().queued().isEmpty(); }, 10000));
    EXPECT_EQ(model.cardController().selectedCardID(), card.root());
    EXPECT_TRUE(prompted.isEmpty());

    erasing.release();
    ASSERT_TRUE(formatted.wait(30000));
    EXPECT_EQ(model.cardActions().formatState().kind, c.state);
    if (c.state == FormatState::failed) {
        EXPECT_EQ(model.cardActions().formatState().text, QStringLiteral("Device busy"));
    }
    EXPECT_EQ(prompted, QStringList{other.root()}) << "the held prompt is let through";
    EXPECT_FALSE(model.isFormatting());

    if (c.ejectAfterOffload) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ejected.count() == 1; }, 10000));
        EXPECT_EQ(model.cardActions().ejectError(), std::nullopt);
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
    for (const auto &[name, fill] : {std::pair(culled, 'a'), std::pair(sibling, 'b'),
                                     std::pair(QStringLiteral("DCIM/IMG_0003.CR3"), 'c')}) {
        const QString path = card.write(name, QByteArray(3'000, fill));
        // One second, as a burst is shot.
        const timespec shot[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), shot, 0), 0);
    }
    QTemporaryDir destination;
    auto runner = std::make_shared<FakeDiskRunner>();
    machineWithCardAt(*runner, card.root());
    auto eraser = std::make_shared<FakeEraser>();
    eraser->answer.mountPoint = card.root();
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
        parts.formatter = std::make_shared<CardFormatter>(runner, eraser);
    });
    AppModel &model = *rig.model;
    ASSERT_NO_FATAL_FAILURE(offloadAll(rig, card, destination.path(), 3));
    QHash<QString, QString> copies;
    for (const LedgerEntry &entry : model.ledger().entries())
        copies.insert(entry.sourceRelativePath, entry.destinationPath);
    ASSERT_EQ(copies.size(), 3);

    // The copy of the first file culled, and the second one's copied into its place with its time kept.
    ASSERT_TRUE(QFile::remove(copies.value(culled)));
    ASSERT_TRUE(QFile::copy(copies.value(sibling), copies.value(culled)));
    const QFileInfo kept(copies.value(sibling));
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(kept.lastModified().toSecsSinceEpoch()),
                                long(kept.lastModified().time().msec()) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copies.value(culled)).constData(), times, 0), 0);

    model.cardController().finishSession();
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(model.cardActions().canFormatSelectedCard()) << "size and time alone call the card ready";
    QSignalSpy formatted(&model.cardActions(), &CardActions::formatFinished);
    rig.windows.autoAnswer = true;
    model.cardActions().confirmFormat(CardRef::of(*model.cardController().selectedCard()));
    ASSERT_TRUE(formatted.wait(30000));
    EXPECT_EQ(model.cardActions().formatState(),
              FormatState::failedWith(QStringLiteral("The copy of “DCIM/IMG_0001.CR3” at the destination doesn’t "
                                                     "match the file on CARD, so it wasn’t formatted.")));
    EXPECT_EQ(eraser->calls.load(), 0);
    EXPECT_FALSE(model.isFormatting());
}
