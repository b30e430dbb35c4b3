// Giving back a held card on a real card (an exFAT card image mounted read-only through UDisks2): the card is found by
// its device, else by its file system's UUID, and given back through the eraser that held it, on the device it is
// found on now; what is not found is not guessed at.
#include "app/cards/CardGiveBack.h"
#include "engine/FakeDisks.h"
#include "support/CardImage.h"

#include <gtest/gtest.h>

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

} // namespace

TEST(CardGiveBackSystem, ACardLeftReadOnlyIsMadeWritableThroughTheEraserOnTheDeviceItIsFoundOn)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    const std::unique_ptr<CardImage> image = CardImage::createPartitioned(64, QStringLiteral("GIVEBACK"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    ASSERT_TRUE(image->unmount(&error)) << error.toStdString();
    ASSERT_TRUE(image->mount(&error, QStringLiteral("ro"))) << error.toStdString();
    const QString heldAt = image->mountPoint();
    const Expected<QVariant> uuid = image->udisks().property(image->blockObjectPath(), blockInterface,
                                                             QStringLiteral("IdUUID"));
    ASSERT_TRUE(uuid && !uuid->toString().isEmpty());
    const QString partition = image->device().section(u'/', -1);
    const QString madeWritable = QStringLiteral("made writable %1 %2").arg(partition, heldAt);
    const HeldCardRecord record{image->device(), uuid->toString(), image->label(), heldAt};

    FakeEraser eraser;
    CardGiveBack::Result result = CardGiveBack::giveBack(image->udisks(), eraser, record);
    EXPECT_EQ(result.left, HeldCardRecord::Left::givenBack);
    EXPECT_EQ(result.mountPoint, eraser.writable.mountPoint);
    EXPECT_EQ(eraser.steps, QStringList{madeWritable});

    // Back under another device name: followed by its file system's UUID.
    HeldCardRecord renamed = record;
    renamed.device = QStringLiteral("/dev/sdzz9");
    eraser.writable = {CardLeft::readOnly, heldAt, true, QStringLiteral("target is busy")};
    result = CardGiveBack::giveBack(image->udisks(), eraser, renamed);
    EXPECT_EQ(result.left, HeldCardRecord::Left::readOnly);
    EXPECT_EQ(result.why, QStringLiteral("another program is using it"));
    EXPECT_EQ(eraser.steps, (QStringList{madeWritable, madeWritable}));

    // What the user is told is where the card is, not what the eraser said of it: still read-only where it was held.
    eraser.writable = {CardLeft::unmounted, {}, false, QStringLiteral("not mounted")};
    result = CardGiveBack::giveBack(image->udisks(), eraser, record);
    EXPECT_EQ(result.left, HeldCardRecord::Left::readOnly);
    EXPECT_EQ(result.why, QString());
    EXPECT_EQ(CardGiveBack::sentence(image->label(), result),
              QStringLiteral("“%1” was left read-only. Close any program using it, then choose Make Writable.")
                  .arg(image->label()));

    // Whatever cannot be found is not guessed at: the eraser is not asked.
    HeldCardRecord gone = renamed;
    gone.uuid = QStringLiteral("0000-0000");
    result = CardGiveBack::giveBack(image->udisks(), eraser, gone);
    EXPECT_EQ(result.left, HeldCardRecord::Left::gone);
    EXPECT_EQ(eraser.steps.size(), 3);
}
