// What the running application knows about its destination and its favorite folders, when the folders change or stop
// answering outside Orvel.
#include "CardApp.h"
#include "orvel/AppDelegate.h"
#include "support/CardImage.h"
#include "support/DamagingFolder.h"
#include "support/SmallTmpfs.h"
#include "ui/destination/DestinationStageView.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/SpaceInfo.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/settings/DestinationsSettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/StoreList.h"
#include "ui/shell/SettingsHost.h"
#include "ui/theme/ThemeProminentButton.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSemaphore>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Reads the destination's facts as the application does, until told to hold every further reading, as a reading of a
// drive that is going away may hang; opened again, they all go on.
struct HeldReadings
{
    std::atomic_bool holding = false;
    std::atomic_int held = 0;
    QSemaphore gate;

    DestinationFacts read(const QString &path)
    {
        if (holding) {
            ++held;
            gate.acquire();
        }
        return DestinationFacts::read(path);
    }
    void open()
    {
        holding = false;
        gate.release(100);
    }
};

} // namespace

// The user fixes what blocks the offload in the file manager or a terminal, with the window open: the blocker goes
// without a mount, a new card or a change of destination, and the space gauge shows the same facts the blocker read.
TEST(DestinationFacts, ABlockerFixedOutsideOrvelClearsAndTheGaugeAgrees)
{
    struct Case
    {
        const char *what;
        const char *folder;
        const char *blocker;
        bool fill; // the disk is full first; otherwise the folder is missing
    };
    const Case cases[] = {
        {"folder made", "Footage", "The destination folder isn’t connected — choose another", false},
        {"space freed", ".", "Not enough space: needs", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SmallTmpfs disk(256 * 1024);
        ORVEL_REQUIRE_TMPFS(disk);
        const QString destination = QDir::cleanPath(disk.path(QString::fromUtf8(c.folder)));
        if (c.fill)
            disk.fill();
        CardApp app([&](AppModel &model) {
            model.settings().setLastProject(QStringLiteral("Fixed"));
            model.settings().setDestinationPath(destination);
        });
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(app.insertCard());
        auto *stage = app.window->findChild<DestinationStageView *>();
        ASSERT_TRUE(stage);
        ThemeProminentButton *offload = app.window->findChild<ReadyRow *>(QStringLiteral("readyRow"))->offloadButton();
        ASSERT_TRUE(waitUntil(
            [&] {
                return app.model->offloadController().offloadBlocker().value_or(QString()).startsWith(
                    QString::fromUtf8(c.blocker));
            }))
            << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
        EXPECT_FALSE(offload->isEnabled());
        if (c.fill)
            ASSERT_TRUE(waitUntil([&] { return stage->spaceInfo()->current().isShort; }));
        else
            EXPECT_FALSE(stage->showButton()->isEnabled());

        if (c.fill)
            ASSERT_TRUE(disk.grow(4 * 1024 * 1024, 0));
        else
            ASSERT_TRUE(QDir().mkdir(destination));
        ASSERT_TRUE(waitUntil([&] { return offload->isEnabled(); }))
            << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
        EXPECT_EQ(app.model->offloadController().offloadBlocker(), std::nullopt);
        ASSERT_TRUE(app.model->destinationController().facts());
        ASSERT_EQ(app.model->destinationController().factsPath(), destination);
        const DestinationFacts facts = *app.model->destinationController().facts();
        ASSERT_TRUE(waitUntil([&] { return stage->showButton()->isEnabled(); }));
        stage->refreshNow();
        const SpaceInfo::Texts shown = stage->spaceInfo()->current();
        EXPECT_FALSE(shown.isShort);
        DestinationFacts read;
        read.isDirectory = facts.isDirectory;
        read.availableBytes = facts.availableBytes;
        read.totalBytes = facts.totalBytes;
        read.readOnlyReason = facts.readOnlyReason;
        EXPECT_EQ(shown.available, SpaceInfo::texts(read, std::nullopt).available);
    }
}

// A favorite on a network folder that stopped answering: Settings ▸ Destinations, as the application builds it,
// opens and lists every favorite at once, says which other one is missing, and "Change Folder…" to a folder that
// exists clears "Not Connected" without waiting for a mount.
TEST(DestinationFacts, AHungFavoriteNeverHoldsUpTheDestinationsTab)
{
    DamagingFolder network(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("Unanswered"), DamagingFolder::Hanging{});
    if (network.path().isEmpty())
        GTEST_SKIP() << network.error().toStdString();
    const QString hungPath = network.path() + QStringLiteral("/Unanswered");
    ASSERT_TRUE(QDir().mkdir(hungPath));
    RunningApp app;
    DestinationStore &store = app.model->destinations();
    const FavoriteDestination hung = store.add(hungPath);
    const QString gonePath = app.folder.filePath(QStringLiteral("Gone"));
    const FavoriteDestination gone = store.add(gonePath);
    const QString found = app.folder.filePath(QStringLiteral("Found"));
    ASSERT_TRUE(QDir().mkdir(found));
    ASSERT_TRUE(network.hangNow());

    app.delegate->settings().show(SettingsTab::destinations);
    SettingsWindow *window = app.delegate->settings().window();
    ASSERT_TRUE(window);
    auto *pane = qobject_cast<DestinationsSettingsView *>(window->pane(SettingsTab::destinations));
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    const auto notConnected = [&](const QUuid &id) {
        return pane->row(id)->findChild<QLabel *>(QStringLiteral("notConnected")) != nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return notConnected(gone.id); }));
    // Still unanswered, and said to be neither there nor missing.
    EXPECT_GE(pane->pendingChecks(), 1);
    EXPECT_FALSE(notConnected(hung.id));

    // "Change Folder…" through the window's own folder dialog.
    pane->list()->selectOnly({gone.id});
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            answer.stop();
            // Into the folder, then the dialog's own Choose: what a folder dialog returns with no name typed.
            // Selecting the name from its parent instead depends on when the dialog's listing arrives.
            dialog->setDirectory(found);
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    answer.start(20);
    pane->changeFolderButton()->click();
    EXPECT_EQ(store.favorite(gone.id)->path, found);
    EXPECT_TRUE(waitUntil([&] { return !notConnected(gone.id); }));
    EXPECT_FALSE(notConnected(hung.id));

    window->close();
    network.kill(); // the stat still waiting fails, and its thread ends
}

// A destination whose folders stop answering below its root (a network folder whose server went away, a folder whose
// create hangs there) never holds the window: the layout lists the folders already there on a worker and, while a
// listing hangs, shows them as they were listed before.
TEST(DestinationFacts, AFolderThatStopsAnsweringNeverHoldsTheLayout)
{
    DamagingFolder network(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("Unanswered"), DamagingFolder::Hanging{});
    if (network.path().isEmpty())
        GTEST_SKIP() << network.error().toStdString();
    ASSERT_TRUE(QDir().mkpath(network.path() + QStringLiteral("/Unanswered/Earlier")));
    CardApp app([&](AppModel &model) {
        quietRunInto(network.path(), QStringLiteral("Unanswered"))(model);
        model.settings().setFolderTemplate(QStringLiteral("{project}"));
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    auto *stage = app.window->findChild<DestinationStageView *>(QStringLiteral("destinationStage"));
    ASSERT_TRUE(stage);
    FolderLayoutModel &layout = stage->layoutModel();
    const auto showsEarlier = [](const QList<TreeRow> &rows) {
        return std::any_of(rows.cbegin(), rows.cend(), [](const TreeRow &row) {
            return row.id == QStringLiteral("f:Unanswered/Earlier") && row.kind == TreeRow::Kind::other;
        });
    };
    ASSERT_TRUE(waitUntil([&] { return showsEarlier(layout.rows()); }))
        << "the folder already there never showed";

    ASSERT_TRUE(network.hangNow());
    // The layout lists its folders again, as when a drive comes or goes. Were the window to wait on the folder, only
    // killing the file system would end that wait: the test does so after a while, to fail rather than hang.
    std::promise<void> returned;
    std::atomic_bool waited = false;
    std::thread watchdog([&, done = returned.get_future()] {
        if (done.wait_for(std::chrono::milliseconds(HangLimit::msecs)) == std::future_status::timeout) {
            waited = true;
            network.kill();
        }
    });
    layout.setRefreshKey(QStringLiteral("a drive came and went"));
    const QList<TreeRow> rows = layout.rows();
    returned.set_value();
    watchdog.join();
    EXPECT_FALSE(waited) << "the window waited on the folder that stopped answering";
    EXPECT_TRUE(showsEarlier(rows)) << "the folders listed before did not show while the new listing hung";

    network.kill(); // the look-ups still waiting fail, and their threads end
}

// The destination's drive is unmounted while a reading of it hangs: the space gauge follows the unmount as the mount
// table announces it, rather than keep showing the drive's free space until some reading answers.
TEST(DestinationFacts, TheGaugeFollowsTheDestinationsDriveAsItIsUnmounted)
{
    SmallTmpfs disk(4 * 1024 * 1024);
    ORVEL_REQUIRE_TMPFS(disk);
    const QString destination = disk.path(QStringLiteral("Footage"));
    ASSERT_TRUE(QDir().mkdir(destination));
    auto readings = std::make_shared<HeldReadings>();
    RunningApp::Setup setup;
    setup.parts = [readings](AppModel::Parts &parts, const QString &) {
        parts.driveMonitor = std::make_unique<MountMonitor>();
        parts.destinationReader = [readings](const QString &path) { return readings->read(path); };
    };
    setup.settings = [&](AppModel &model) { model.settings().setDestinationPath(destination); };
    RunningApp app(setup);
    auto *stage = app.window->findChild<DestinationStageView *>();
    ASSERT_TRUE(stage);
    const auto shown = [&] {
        stage->refreshNow();
        return stage->spaceInfo()->current().available;
    };
    ASSERT_TRUE(waitUntil([&] { return shown().endsWith(QStringLiteral(" available")); }))
        << shown().toStdString();

    readings->holding = true;
    app.model->destinationController().refresh();
    ASSERT_TRUE(waitUntil([&] { return readings->held > 0; }));
    ASSERT_TRUE(disk.unmount());
    const bool followed = waitUntil([&] { return shown() == QStringLiteral("Free space unknown"); });
    readings->open();
    EXPECT_TRUE(followed) << "the gauge still says " << shown().toStdString();
    EXPECT_FALSE(app.model->destinationController().facts().value_or(DestinationFacts{true}).isDirectory);
}

// The destination is on an exFAT drive, unmounted through UDisks2 as a desktop's file manager does, while a card waits
// to be offloaded there (the destination is read every few seconds and its folders watched): by the time the mount
// table's announcement of the unmount has been handled, the space gauge no longer shows the drive's free space, and it
// does not come back once UDisks2 has taken the mount point away, whether the destination is the drive itself or a
// folder on it.
TEST(DestinationFacts, TheGaugeFollowsAnExFatDestinationUnmountedThroughUDisks)
{
    ORVEL_REQUIRE_REAL_CARDS();
    for (const QString &folder : {QStringLiteral("Footage"), QString()}) {
        SCOPED_TRACE(folder.isEmpty() ? "the drive itself" : "a folder on the drive");
        QString error;
        std::unique_ptr<CardImage> drive = CardImage::create(64, QStringLiteral("DESTDRIVE"), &error);
        ASSERT_TRUE(drive) << error.toStdString();
        const QString mountPoint = drive->mountPoint();
        const QString destination = folder.isEmpty() ? mountPoint : mountPoint + u'/' + folder;
        ASSERT_TRUE(QDir().mkpath(destination));
        MountMonitor *monitor = nullptr;
        RunningApp::Setup setup;
        setup.parts = [&](AppModel::Parts &parts, const QString &) {
            parts.driveMonitor = std::make_unique<MountMonitor>();
            monitor = parts.driveMonitor.get();
        };
        setup.settings = quietRunInto(destination, QStringLiteral("Gone"));
        RunningApp app(setup);
        // The drive is the destination, not a card to offload.
        app.model->destinationController().useFolder(destination);
        std::unique_ptr<CardImage> card = CardImage::create(32, QStringLiteral("SHOWN"), &error);
        ASSERT_TRUE(card) << error.toStdString();
        card->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j'));
        ASSERT_TRUE(app.showsScannedCard(card->mountPoint(), HangLimit::msecs));
        ASSERT_TRUE(app.offloadReady(HangLimit::msecs))
            << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
        auto *stage = app.window->findChild<DestinationStageView *>();
        ASSERT_TRUE(stage);
        const auto shown = [&] {
            stage->refreshNow();
            return stage->spaceInfo()->current().available;
        };
        ASSERT_TRUE(shown().endsWith(QStringLiteral(" available"))) << shown().toStdString();

        // Told after the application: its own handling of the announcement has run by then.
        ASSERT_TRUE(monitor);
        bool announced = false;
        QObject::connect(monitor, &MountMonitor::unmounted, app.window,
                         [&](const MountEntry &entry) { announced = announced || entry.mountPoint == mountPoint; });
        ASSERT_TRUE(drive->unmount(&error)) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return announced; })) << "the mount table never announced the unmount";
        EXPECT_EQ(shown().toStdString(), "Free space unknown") << "as the unmount was announced";

        // UDisks2 takes the mount point away; whatever reading of it ran meanwhile has answered.
        ASSERT_TRUE(waitUntil(
            [&] {
                return !QFileInfo::exists(mountPoint) && app.model->destinationController().readings().pending() == 0;
            }));
        EXPECT_EQ(shown().toStdString(), "Free space unknown") << "once the mount point was gone";
        EXPECT_FALSE(app.model->destinationController().facts().value_or(DestinationFacts{true}).isDirectory);
    }
}
