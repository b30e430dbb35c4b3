// Stop, in the window the application assembles, on a real exFAT card mounted through UDisks2 whose copy is on a
// destination whose FUSE helper stops answering, right before the comparison or right before the look again at the
// copies: the card's row offers Stop while the erase holds the card, and Stop ends the erase at once, while the
// destination still hangs (well before the limit that ends a hung destination's erase, which says another sentence):
// nothing is erased, no copy is marked, and the card is given back mounted writable with its files as they were.
#include "CardApp.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "engine/CardFormatter.h"
#include "engine/UDisksEraser.h"
#include "orvel/AppDelegate.h"
#include "platform/ProcessRunner.h"
#include "scanning/CopyLook.h"
#include "scanning/Ledger.h"
#include "support/CardImage.h"
#include "support/DamagingFolder.h"
#include "support/HangLimit.h"
#include "support/SentencePrinters.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

const QString photoPath = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");

// UDisks2's own erase, whose destination stops answering on the erasing thread once, right before the comparison
// (while the card is held) or right before the look again at the copies.
class HangingEraser final : public DiskEraser
{
public:
    HangingEraser(DamagingFolder &network, bool beforeLookAgain, std::shared_ptr<std::atomic<bool>> hung)
        : m_network(network), m_beforeLookAgain(beforeLookAgain), m_hung(std::move(hung))
    {
    }

    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint, const EraseChecks &checks) const override
    {
        EraseChecks hanging = checks;
        const auto hang = [this] {
            if (!m_hung->load() && m_network.hangNow())
                m_hung->store(true);
        };
        if (m_beforeLookAgain)
            hanging.beforeErase = [&] {
                hang();
                return checks.beforeErase();
            };
        else
            hanging.whileHeld = [&](const QString &heldAt) {
                hang();
                return checks.whileHeld(heldAt);
            };
        return m_real.erase(device, fileSystem, name, expectedMountPoint, hanging);
    }

    CardLeft makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                          std::function<void()> busy) const override
    {
        return m_real.makeWritable(device, heldAt, std::move(stop), std::move(busy));
    }

private:
    DamagingFolder &m_network;
    const bool m_beforeLookAgain;
    const std::shared_ptr<std::atomic<bool>> m_hung;
    UDisksEraser m_real;
};

} // namespace

TEST(FormatStop, StopEndsTheEraseWhileTheDestinationHangsAndGivesTheCardBackWritable)
{
    ORVEL_REQUIRE_REAL_CARDS();
    for (const bool beforeLookAgain : {false, true}) {
        SCOPED_TRACE(beforeLookAgain ? "stopped during the look again" : "stopped during the comparison");
        DamagingFolder network(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("JPG"), DamagingFolder::Hanging{});
        ASSERT_FALSE(network.path().isEmpty()) << network.error().toStdString();
        QTemporaryDir destination;
        const auto hung = std::make_shared<std::atomic<bool>>(false);
        RunningApp app({[&](AppModel::Parts &parts, const QString &) {
                            parts.formatter = std::make_shared<CardFormatter>(
                                std::make_shared<ProcessRunner>(),
                                std::make_shared<HangingEraser>(network, beforeLookAgain, hung));
                        },
                        quietRunInto(destination.path(), QStringLiteral("Stopped"))});
        // Whatever the test found, the hung helper lets go before the application ends.
        const auto letGo = qScopeGuard([&network] { network.kill(); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));

        QString error;
        const std::unique_ptr<CardImage> image = CardImage::createPartitioned(
            64, beforeLookAgain ? QStringLiteral("STOPLOOK") : QStringLiteral("STOPCMP"), &error);
        ASSERT_TRUE(image) << error.toStdString();
        const QByteArray photo(40000, 'j');
        ASSERT_FALSE(image->write(photoPath, photo).isEmpty());
        CardController &cards = app.model->cardController();
        ASSERT_TRUE(waitUntil([&] { return cards.selectedCardID() == image->mountPoint(); }));
        // The photo was written after the mount: scanned again to see it.
        cards.select(*cards.selectedCard(), false);
        ASSERT_TRUE(app.showsScannedCard(image->mountPoint(), HangLimit::msecs));

        // Its copy on the destination that will hang, recorded as a run records it.
        const CardVolume card = *cards.selectedCard();
        ASSERT_EQ(cards.cardInventory()->newClips.size(), 1);
        const Clip clip = cards.cardInventory()->newClips.first();
        const QString copy = network.path() + QStringLiteral("/IMG_0001.JPG");
        QFile written(copy);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        ASSERT_EQ(written.write(photo), photo.size());
        written.close();
        app.model->ledger().add(withCopyTime(LedgerEntry{clip.ledgerKey(card.volumeIdentity()), card.name,
                                                         clip.relativePath, copy, clip.size, {},
                                                         QDateTime::currentDateTimeUtc()},
                                             CopyLook::at(copy)),
                                false);
        cards.select(card, false);
        ASSERT_TRUE(app.showsScannedCard(image->mountPoint(), HangLimit::msecs));
        CardActions &actions = app.model->cardActions();
        ASSERT_TRUE(waitUntil([&] { return actions.canFormatSelectedCard(); }));

        QSignalSpy finished(&actions, &CardActions::formatFinished);
        actions.confirmFormat(CardRef::of(card));
        QMessageBox *question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = app.delegate->windows().openConfirmation()) != nullptr; }));
        QAbstractButton *erase = destructiveButton(*question);
        ASSERT_TRUE(erase);
        QTest::mouseClick(erase, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return hung->load() || finished.count() > 0; }))
            << "the erase never reached the destination";
        ASSERT_TRUE(hung->load()) << "the erase ended before the destination hung";
        EXPECT_TRUE(actions.formatState().stoppable()) << "no Stop while the erase holds the card";
        ASSERT_TRUE(app.triggerCardAction(QStringLiteral("Stop Formatting"))) << "the card's row offers no Stop";
        ASSERT_TRUE(finished.count() > 0 || finished.wait(HangLimit::msecs)) << "Stop did not end the erase";
        // Said by the Stop, not by the limit that ends the erase of a destination that answers nothing.
        EXPECT_EQ(actions.refusal(card), std::optional(QStringLiteral("%1 wasn’t formatted.").arg(image->label())));
        EXPECT_FALSE(app.model->isFormatting());
        const QStringList mounted = image->udisks().mountPoints(image->blockObjectPath());
        ASSERT_EQ(mounted.size(), 1) << mounted.join(u", ").toStdString();
        QFile kept(mounted.first() + u'/' + photoPath);
        ASSERT_TRUE(kept.open(QIODevice::ReadWrite)) << "the card is not mounted writable";
        EXPECT_EQ(kept.readAll(), photo) << "the card was erased";
        const QList<LedgerEntry> entries = app.model->ledger().entries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_FALSE(entries.first().copyFoundWanting) << "a stopped erase marked the copy";
    }
}
