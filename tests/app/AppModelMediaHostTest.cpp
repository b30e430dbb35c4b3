#include "app/AppModelMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "app/ModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The running model behind the media stage: the same stores, its scanning state passed on, the cameras tab written
// under "settingsTab" before the settings window opens, and requests on files that arrive with no card changing
// nothing.
TEST(AppModelMediaHost, StandsForTheApplicationModel)
{
    ModelRig rig;
    int settingsOpened = 0;
    QStringList revealed;
    AppModelMediaHost host(
        rig.mediaSources(), rig.defaults.get(), [&] { ++settingsOpened; }, [&](const QString &path) { revealed.append(path); });
    EXPECT_EQ(&host.settings(), &rig.model->settings());
    EXPECT_EQ(&host.ledger(), &rig.model->ledger());
    EXPECT_EQ(&host.cameras(), &rig.model->cameras());
    EXPECT_FALSE(host.session());
    EXPECT_FALSE(host.isScanning());

    host.openSettingsTab(u"cameras"_s);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(rig.defaults->object(u"settingsTab"_s).toString(), u"cameras"_s);
    host.revealFile(u"/srv/Footage/a.mov"_s);
    EXPECT_EQ(revealed, QStringList{u"/srv/Footage/a.mov"_s});

    MediaStageModel stage(host, rig.model->previewPlanner());
    EXPECT_FALSE(stage.session());
    EXPECT_TRUE(stage.order().isEmpty());
    host.setReoffloadMode(ReoffloadMode::everything);
    EXPECT_TRUE(rig.windows.confirmations.isEmpty());
    QSignalSpy replaced(&stage, &MediaStageModel::sessionReplaced);
    Q_EMIT rig.model->cardController().sessionChanged();
    EXPECT_EQ(replaced.count(), 0); // the same (absent) session: nothing to reset
}
