#include "app/ModelFixture.h"
#include "engine/FakeDisks.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
    model.settings().setLastProject(QStringLiteral("Erase"));
    model.settings().setDestinationPath(destination.path());
    model.settings().setEjectAfterOffload(false);
    model.settings().setAskToImport(false);

    // Offloaded first: only a card whose every file has a verified copy may be erased.
    rig.mounts->mount(card.root(), QStringLiteral("CARD"));
    ASSERT_TRUE(rig.waitForSession(card.root()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.offloadController().offloadBlocker(); }, 10000));
    model.offloadController().startOffload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model.cardController().session()
                && model.cardController().session()->phase() == OffloadSession::Phase::finished
                && model.cardController().cardInventory()
                && model.cardController().cardInventory()->offloaded.size() == 3;
        },
        30000));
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
