#include "app/cards/CardController.h"
#include "app/destination/PreviewPlanner.h"
#include "app/destination/SpaceNeeded.h"
#include "app/ModelFixture.h"
#include "app/offload/OffloadController.h"
#include "engine/OffloadSession.h"
#include "support/HangLimit.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The room the destination must still have follows what is left to copy, in the model run in the application's
// order (scan, the names shown, the copy, the record) on a real card folder: the card's new bytes while its run is
// to come and while it runs, and nothing once the run has copied them.
TEST(SpaceNeeded, FollowsWhatIsLeftToCopyUntilTheRunEnds)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(u"DCIM/100CANON/IMG_0001.JPG"_s, QByteArray(3000, 'a'));
    card.write(u"DCIM/100CANON/IMG_0002.JPG"_s, QByteArray(5000, 'b'));
    QTemporaryDir destination;
    ModelRig rig;
    rig.model->settings().setLastProject(u"Room"_s);
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setEjectAfterOffload(false);
    rig.mounts->mount(card.root(), u"CARD"_s);
    ASSERT_TRUE(rig.waitForSession(card.root()));
    rig.model->previewPlanner().flush();
    const auto needed = [&] {
        return spaceNeeded(rig.model->cardController().session().get(),
                           !rig.model->previewPlanner().plan().isEmpty());
    };
    EXPECT_EQ(needed(), qint64(8000));
    EXPECT_EQ(spaceNeeded(nullptr, true), std::nullopt);
    EXPECT_EQ(spaceNeeded(rig.model->cardController().session().get(), false), std::nullopt)
        << "no names shown, no room asked for";

    ASSERT_TRUE(waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }))
        << qPrintable(*rig.model->offloadController().offloadBlocker());
    rig.model->offloadController().startOffload();
    const std::shared_ptr<OffloadSession> session = rig.model->cardController().session();
    ASSERT_TRUE(session);
    EXPECT_EQ(needed(), qint64(8000)) << "the room the run was started with";
    ASSERT_TRUE(waitUntil([&] { return session->phase() == OffloadSession::Phase::finished; }, HangLimit::copyMsecs))
        << "the run did not end";
    rig.model->previewPlanner().flush();
    ASSERT_FALSE(rig.model->previewPlanner().plan().isEmpty()) << "the finished run's names are still shown";
    EXPECT_EQ(needed(), std::nullopt);
}
