/*
 * Drives the destination stage, its favorites list, its space gauge and its layout panel through a
 * StageRig, with made-up drive sizes in place of real ones. A chosen folder goes from the settings
 * to the readings and a card's files go through the planner; both answers come later, so the tests
 * wait in a loop that refreshes the stage before looking. The motion tests use a FrozenTheme,
 * whose clock moves when the test runs it, so a moment in the middle of a motion can be checked
 * exactly.
 */
#include "StageRig.h"

#include "ui/destination/DestinationPicker.h"
#include "ui/destination/FavoriteRow.h"
#include "ui/destination/FavoritesList.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/FolderLayoutView.h"
#include "ui/destination/PopoverAction.h"
#include "ui/destination/SpaceInfo.h"
#include "ui/theme/ThemeTestSupport.h"
#include "ui/theme/StagePanel.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace {

// Looks at the disk just to see whether the folder exists; the sizes are fixed, so that texts such
// as "40 GB available" hold on every machine. For a folder that is not there the sizes stay unset,
// which the gauge shows as unknown. It keeps no state, so it can run on whatever thread the
// readings use.
DestinationFacts fakeReading(const QString &folder)
{
    DestinationFacts reading;
    reading.isDirectory = DestinationStore::directoryExists(folder);
    if (reading.isDirectory) {
        reading.availableBytes = 40'000'000'000;
        reading.totalBytes = 100'000'000'000;
    }
    return reading;
}

// The card scanned again without `file`, its only new one, and the stage told that nothing is planned now.
bool scanWithout(StageRig &rig, const CardFolder &card, const QString &file)
{
    // Without the removal the scan would plan the same file again and the wait below could not
    // succeed.
    if (!QFile::remove(card.root() + u'/' + file))
        return false;
    // Selecting the card that is already selected makes the model scan it again.
    rig.model->cardController().select(rig.model->cardController().session()->card(), false);
    // The session has to be back first: the plan is made from its files. The refresh in each try
    // lets the stage take the empty plan over, so a caller can look at the panel straight away.
    return rig.waitForSession(card.root()) && waitUntil([&] {
               rig.stage->refreshNow();
               return rig.model->previewPlanner().plan().isEmpty();
           });
}

} // namespace

// Follows one folder from the drag to the gauge. The drop writes the setting at once and one
// refresh makes the stage done; the button and the free space wait for the folder's reading.
TEST(DestinationStage, EmptyThenADroppedFolderMakesItReady)
{
    // The rig has no card here, so no plan comes up and the layout panel has to stay hidden to the
    // end.
    StageRig rig({}, {}, &fakeReading);
    EXPECT_EQ(rig.stage->panel()->state(), StageState::active);
    EXPECT_FALSE(rig.stage->showsChosenFolder());
    EXPECT_EQ(rig.stage->findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("No Destination"));
    EXPECT_EQ(rig.stage->chooseButton()->text(), QStringLiteral("Choose Folder\u2026"));

    const QString footage = rig.path(QStringLiteral("Footage"));
    ASSERT_TRUE(QDir().mkpath(footage));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(footage)});
    // The highlight belongs to the drag: it is there after the enter and gone after the drop, even
    // though the drop succeeded.
    EXPECT_TRUE(dragEnter(rig.stage.get(), data));
    EXPECT_TRUE(rig.stage->highlightShown());
    EXPECT_TRUE(dropOn(rig.stage.get(), {QUrl::fromLocalFile(footage)}));
    EXPECT_FALSE(rig.stage->highlightShown());
    EXPECT_EQ(rig.model->settings().destinationPath(), footage);
    EXPECT_EQ(rig.feedback.takes, 1);
    EXPECT_EQ(rig.feedback.refusals, 0);
    rig.stage->refreshNow();
    EXPECT_EQ(rig.stage->panel()->state(), StageState::done);
    EXPECT_TRUE(rig.stage->showsChosenFolder());
    EXPECT_EQ(rig.stage->picker()->title(), QStringLiteral("Footage"));
    // The button opens a folder that is known to exist, so it is enabled with the reading and not
    // with the choice.
    ASSERT_TRUE(waitUntil([&] {
        rig.stage->refreshNow();
        return rig.stage->showButton()->isEnabled();
    }));
    // Sizes are shown in decimal units: 40,000,000,000 bytes read as 40 GB.
    EXPECT_EQ(rig.stage->spaceInfo()->current().available, QStringLiteral("40 GB available"));
    EXPECT_FALSE(rig.stage->layoutView()->isVisibleTo(rig.stage.get())); // nothing to copy yet
}

// There are two ways to be refused. A drag with no local address is not taken at all and stays
// silent; a local address that turns out to be no folder is taken and then answered with a beep.
// Neither may touch the setting.
TEST(DestinationStage, DropsThatAreNoLocalFolderAreRefused)
{
    StageRig rig({}, {}, &fakeReading);
    const QString file = rig.path(QStringLiteral("clip.mov"));
    // Opening it for writing creates the empty file; the temporary object closes it again at the
    // end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    struct Case
    {
        const char *what;
        QList<QUrl> urls;
        bool taken;      // the stage takes the drop at all
        int refusals;    // beeps
    };
    // The sftp address carries the path of a folder that exists on this machine, so its scheme
    // alone must be enough to turn it down.
    const QList<Case> cases{
        {"a web address", {QUrl(QStringLiteral("https://example.com/Footage"))}, false, 0},
        {"an sftp folder", {QUrl(QStringLiteral("sftp://host") + rig.folder.path())}, false, 0},
        {"nothing but text", {}, false, 0},
        {"a plain file", {QUrl::fromLocalFile(file)}, true, 1},
        {"a folder that is not there", {QUrl::fromLocalFile(rig.path(QStringLiteral("gone")))}, true, 1},
    };
    for (const Case &c : cases) {
        // The counters start again at zero, so each case is judged by its own beeps.
        rig.feedback = {};
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(dragEnter(rig.stage.get(), data), c.taken) << c.what;
        // The drop also carries "/tmp" as text. That is a folder on most systems, so a stage that
        // read paths out of text would take it and fail here.
        EXPECT_EQ(dropOn(rig.stage.get(), c.urls, {10, 10}, QStringLiteral("/tmp")), c.taken) << c.what;
        EXPECT_EQ(rig.feedback.refusals, c.refusals) << c.what;
        EXPECT_EQ(rig.feedback.takes, 0) << c.what;
        EXPECT_EQ(rig.model->settings().destinationPath(), std::nullopt) << c.what;
    }
    // A web address first and a local folder second: the folder is the drop.
    rig.feedback = {};
    // The folder has to exist, or the drop would be refused for that and say nothing about the
    // order of the addresses.
    ASSERT_TRUE(QDir().mkpath(rig.path(QStringLiteral("Local"))));
    EXPECT_TRUE(dropOn(rig.stage.get(), {QUrl(QStringLiteral("https://example.com/x")),
                                         QUrl::fromLocalFile(rig.path(QStringLiteral("Local")))}));
    EXPECT_EQ(rig.feedback.takes, 1) << rig.feedback.refusals;
    EXPECT_EQ(rig.model->settings().destinationPath(), rig.path(QStringLiteral("Local")));
}

// Tries both ways to another folder, the drop and the chooser, while the model is busy, and then
// the chooser once more when it no longer is.
TEST(DestinationStage, WhileAnOffloadRunsNothingChangesTheDestination)
{
    StageRig rig({}, {}, &fakeReading);
    const QString first = rig.path(QStringLiteral("First"));
    const QString second = rig.path(QStringLiteral("Second"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    rig.model->settings().setDestinationPath(first);
    rig.model->busy = true;
    rig.stage->refreshNow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second)});
    // The drag is still accepted, because Qt delivers no drop to a widget that declined the drag,
    // and without a drop there would be no beep. The missing highlight is what tells the user
    // beforehand.
    EXPECT_TRUE(dragEnter(rig.stage.get(), data));
    EXPECT_FALSE(rig.stage->highlightShown());
    EXPECT_TRUE(dropOn(rig.stage.get(), {QUrl::fromLocalFile(second)}));
    EXPECT_EQ(rig.feedback.refusals, 1);
    EXPECT_EQ(rig.model->settings().destinationPath(), first);
    EXPECT_FALSE(rig.stage->changeButton()->isEnabled());
    EXPECT_FALSE(rig.stage->picker()->isEnabled());
    // The chooser would answer with the second folder, so an unchanged setting shows that choose()
    // itself held back.
    rig.windows.chosenFolder = second;
    rig.stage->choose();
    EXPECT_EQ(rig.model->settings().destinationPath(), first);
    // No refresh stands between this and the next call: choose() goes by the model's state at the
    // moment it is called, not by what the stage last showed.
    rig.model->busy = false;
    rig.stage->choose();
    EXPECT_EQ(rig.model->settings().destinationPath(), second);
}

// A path that was chosen counts as a choice even when its folder is away, so the panel is done;
// what suffers is the picker, the button and the free space.
TEST(DestinationStage, AMissingFolderIsDoneButNotConnected)
{
    StageRig rig({}, {}, &fakeReading);
    rig.model->settings().setDestinationPath(rig.path(QStringLiteral("Unplugged/Footage")));
    // Until the first reading arrives nobody knows that the folder is missing, so the picker has
    // to be waited for.
    ASSERT_TRUE(waitUntil([&] {
        rig.stage->refreshNow();
        return !rig.stage->picker()->isConnected();
    }));
    EXPECT_EQ(rig.stage->panel()->state(), StageState::done);
    EXPECT_FALSE(rig.stage->showButton()->isEnabled());
    EXPECT_EQ(rig.stage->picker()->subtitle(), QStringLiteral("Not connected"));
    EXPECT_EQ(rig.stage->picker()->accessibleName(), QStringLiteral("Destination, Footage, not connected"));
    EXPECT_EQ(rig.stage->spaceInfo()->current().available, QStringLiteral("Free space unknown"));
}

// Puts a favorite that is away beside one that is there, and checks that the first can be neither
// pressed nor mistaken for a reachable one.
TEST(DestinationFavorites, ADriveThatIsNotConnectedIsDimmedAndTakesNoClicks)
{
    StageRig rig({}, {}, &fakeReading);
    const QString here = rig.path(QStringLiteral("Here"));
    QDir().mkpath(here);
    // The path contains markup on purpose. Qt shows a tool tip that looks like rich text as rich
    // text, so a folder's name must not reach it unescaped.
    rig.model->destinations().add(QStringLiteral("/media/nobody/Unplugged<b>X</b>/Footage"), QStringLiteral("Archive"));
    rig.model->destinations().add(here, QStringLiteral("Here"));
    rig.model->settings().setDestinationPath(here);
    rig.stage->refreshNow();
    FavoritesList list(rig.model->settings(), rig.model->destinations(), rig.model->destinationController(),
                       rig.stage->readings(), {}, {});
    // Both folders must have been read before the rows can be judged; a row whose reading is
    // outstanding has no final state yet.
    ASSERT_TRUE(waitUntil([&] { return rig.stage->readings().pending() == 0 && list.rows().size() == 2; }));
    // One turn of the event loop handles what the last reading queued, and the rebuild then makes
    // the rows from the finished readings.
    QTest::qWait(0);
    list.rebuild();
    const QList<FavoriteRow *> rows = list.rows();
    ASSERT_EQ(rows.size(), 2);
    FavoriteRow *away = rows.at(0);
    EXPECT_FALSE(away->isConnected());
    EXPECT_FALSE(away->isEnabled());
    EXPECT_EQ(away->subtitle(), QStringLiteral("Not connected"));
    EXPECT_EQ(away->freeText(), std::nullopt);
    // The help text keeps the path exactly as it is, while the tool tip below must not contain the
    // raw tag.
    EXPECT_EQ(away->helpText(), QStringLiteral("/media/nobody/Unplugged<b>X</b>/Footage isn\u2019t connected"));
    EXPECT_FALSE(away->toolTip().contains(QStringLiteral("<b>X")));
    EXPECT_EQ(FavoriteRow::symbolFor(away->favorite().path), QStringLiteral("externaldrive.fill"));
    EXPECT_TRUE(away->isDefault()); // no default chosen: the first one
    // Qt gives a disabled widget no mouse clicks. If the row were enabled, this press would move
    // the destination away from "Here".
    QTest::mouseClick(away, Qt::LeftButton);
    EXPECT_EQ(rig.model->settings().destinationPath(), here);

    FavoriteRow *current = rows.at(1);
    EXPECT_TRUE(current->isCurrent());
    EXPECT_TRUE(current->isConnected());
    EXPECT_EQ(current->freeText(), QStringLiteral("40 GB free"));
}

// A drive coming changes the rows where they stand: the one under the keyboard keeps its focus, and the favorite on
// the drive comes alive in its own row.
TEST(DestinationFavorites, ADriveComingChangesTheRowsInPlace)
{
    StageRig rig({}, {}, &fakeReading);
    // Not created yet, so the first reading finds no folder and the row starts out as not
    // connected.
    const QString onDrive = rig.path(QStringLiteral("T7/Footage"));
    const QString here = rig.path(QStringLiteral("Here"));
    QDir().mkpath(here);
    rig.model->destinations().add(onDrive, QStringLiteral("Archive"));
    rig.model->destinations().add(here, QStringLiteral("Here"));
    rig.model->settings().setDestinationPath(here);
    ModelMountSource drives;
    rig.model->destinations().startWatchingDrives(&drives);
    FavoritesList list(rig.model->settings(), rig.model->destinations(), rig.model->destinationController(),
                       rig.stage->readings(), {}, {});
    list.show();
    ASSERT_TRUE(waitUntil([&] { return rig.stage->readings().pending() == 0; }));
    const QList<FavoriteRow *> rows = list.rows();
    ASSERT_EQ(rows.size(), 2);
    ASSERT_FALSE(rows.at(0)->isConnected());
    // A QPointer turns null when its widget is deleted, so a list that replaced its rows would
    // fail the checks below instead of leaving a pointer to freed memory.
    const QPointer<FavoriteRow> archive = rows.at(0);
    const QPointer<FavoriteRow> focused = rows.at(1);
    focused->setFocus();

    // The folder is made before the drive is announced: the announcement is what causes the new
    // reading, and that reading must already find it.
    QDir().mkpath(onDrive);
    drives.mount(rig.path(QStringLiteral("T7")), QStringLiteral("T7"));
    // Until its folder is read again, the row shows it as reachable, without its free space.
    ASSERT_TRUE(waitUntil([&] { return archive && archive->freeText() == QStringLiteral("40 GB free"); }))
        << "the drive's favorite was not shown connected in its own row";
    EXPECT_TRUE(archive->isConnected());
    EXPECT_TRUE(archive->isEnabled());
    ASSERT_TRUE(focused);
    // This asks which widget inside the list holds the focus, which works even when the window is
    // not the active one.
    EXPECT_EQ(list.focusWidget(), focused.data());
    // The same two objects in the same order: the rows were updated, not made again.
    EXPECT_EQ(list.rows(), (QList<FavoriteRow *>{archive.data(), focused.data()}));
}

// A favorite given another folder while the popover is open: its row shows the new folder where it stands, and a
// press on it goes to the folder it shows, not the one it showed when the popover opened.
TEST(DestinationFavorites, APressGoesWhereTheRowPointsNow)
{
    StageRig rig({}, {}, &fakeReading);
    const QString before = rig.path(QStringLiteral("Before"));
    const QString after = rig.path(QStringLiteral("After"));
    const QString here = rig.path(QStringLiteral("Here"));
    // All of them exist, so a row that cannot be pressed later is not simply one whose folder is
    // missing.
    for (const QString &folder : {before, after, here})
        ASSERT_TRUE(QDir().mkpath(folder));
    const FavoriteDestination moved = rig.model->destinations().add(before, QStringLiteral("Archive"));
    rig.model->destinations().add(here, QStringLiteral("Here"));
    rig.model->settings().setDestinationPath(here);
    FavoritesList list(rig.model->settings(), rig.model->destinations(), rig.model->destinationController(),
                       rig.stage->readings(), {}, {});
    list.show();
    ASSERT_TRUE(waitUntil([&] { return rig.stage->readings().pending() == 0; }));

    // The favorite is found by its id and stays the same one; its path changes, and the new folder
    // needs a reading of its own.
    rig.model->destinations().setPath(moved.id, after);
    ASSERT_TRUE(waitUntil([&] { return rig.stage->readings().pending() == 0; }));
    ASSERT_EQ(list.rows().size(), 2);
    FavoriteRow *row = list.rows().at(0);
    // Required before the press, so that a wrong destination at the end can be blamed on the press
    // and not on a row that was still out of date.
    ASSERT_EQ(row->favorite().path, after);
    ASSERT_TRUE(row->isEnabled());
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(rig.model->settings().destinationPath(), after);
}

// With no favorites the list shows a hint and offers to add the current folder. Once added, the
// folder has a row marked as current, and the offer is gone because it would add the same folder
// twice.
TEST(DestinationFavorites, AddingTheCurrentFolderKeepsTheListOpenAndMarksIt)
{
    StageRig rig({}, {}, &fakeReading);
    const QString here = rig.path(QStringLiteral("Card Dumps"));
    QDir().mkpath(here);
    rig.model->settings().setDestinationPath(here);
    FavoritesList list(rig.model->settings(), rig.model->destinations(), rig.model->destinationController(),
                       rig.stage->readings(), {}, {});
    EXPECT_TRUE(list.rows().isEmpty());
    ASSERT_NE(list.findChild<QLabel *>(QStringLiteral("favoritesHint")), nullptr);
    QStringList titles;
    // The order counts as well as the words, and the first title takes the last part of the path
    // as the folder's name.
    for (PopoverAction *action : list.actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Add \u201CCard Dumps\u201D to Favorites"),
                                   QStringLiteral("Choose Other Folder\u2026"), QStringLiteral("Edit Favorites\u2026")}));
    QTest::mouseClick(list.findChild<PopoverAction *>(QStringLiteral("addFavorite")), Qt::LeftButton);
    // Widgets given to deleteLater() stay children of the list until this event is handled, and
    // findChild() below would still find the old action.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_TRUE(list.rows().first()->isCurrent());
    EXPECT_EQ(list.findChild<PopoverAction *>(QStringLiteral("addFavorite")), nullptr);
}

// The symbol follows from the text of the path; none of these folders has to exist. What counts is
// that the path begins with /media/ or /run/media/: the same word further down, in capitals or as
// the start of a longer name gives an ordinary folder, and so does /mnt.
TEST(DestinationFavorites, IconRuleTable)
{
    EXPECT_EQ(FavoriteRow::symbolFor(QStringLiteral("/media/al/CARD/x")), QStringLiteral("externaldrive.fill"));
    EXPECT_EQ(FavoriteRow::symbolFor(QStringLiteral("/run/media/al/T7")), QStringLiteral("externaldrive.fill"));
    EXPECT_EQ(FavoriteRow::symbolFor(QStringLiteral("/mnt/raid")), QStringLiteral("folder.fill"));
    EXPECT_EQ(FavoriteRow::symbolFor(QStringLiteral("/home/al/media/x")), QStringLiteral("folder.fill"));
    EXPECT_EQ(FavoriteRow::symbolFor(QStringLiteral("/Media/x")), QStringLiteral("folder.fill"));
    EXPECT_EQ(FavoriteRow::symbolFor(QStringLiteral("/mediax/y")), QStringLiteral("folder.fill"));
}

// The first question gets no answer but starts a read on another thread; the answer is there for
// the asker after readingChanged.
TEST(DestinationReadings, AHungDriveNeverBlocksTheAsker)
{
    // Declared before the readings, because their reader uses it by reference and it has to
    // outlive them.
    QSemaphore gate;
    // The reader stands still until the test lets it pass, as a drive that does not answer would.
    // If reading() called it directly, the first question below would block for ever.
    DestinationReadings readings([&gate](const QString &folder) {
        gate.acquire();
        return fakeReading(folder);
    });
    QSignalSpy arrived(&readings, &DestinationReadings::readingChanged);
    EXPECT_EQ(readings.reading(QStringLiteral("/nowhere")), std::nullopt);
    EXPECT_EQ(readings.reading(QStringLiteral("/nowhere")), std::nullopt); // asked again: no second read
    // Two questions about the same folder share one read.
    EXPECT_EQ(readings.pending(), 1);
    // One permit lets exactly one read finish.
    gate.release();
    ASSERT_TRUE(arrived.wait(HangLimit::msecs));
    // An answer exists now although the folder does not: "read and not there" differs from "not
    // read yet", which is the empty optional.
    ASSERT_TRUE(readings.reading(QStringLiteral("/nowhere")).has_value());
    EXPECT_FALSE(readings.reading(QStringLiteral("/nowhere"))->isDirectory);
    // Forgets the answer, so the next question again comes back empty and starts a new read.
    readings.invalidate();
    EXPECT_EQ(readings.reading(QStringLiteral("/nowhere")), std::nullopt);
    // More permits than there are reads, so that no worker is left waiting at the gate when the
    // test ends.
    gate.release(10);
    ASSERT_TRUE(waitUntil([&] { return readings.pending() == 0; }));
}

// Follows a card's files through the plan to the layout panel and the amount needed, then makes
// the model busy to see the layout become read-only.
TEST(DestinationStage, NewClipsBringTheLayoutAndWhatTheyNeed)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/100MSDCF/DSC00012.JPG"), QByteArray(3000, 'p'));
    card.write(QStringLiteral("DCIM/100MSDCF/DSC00013.JPG"), QByteArray(2000, 'p'));
    // The card is mounted while the rig is being put together, so the model finds it when it
    // starts.
    StageRig rig([&](AppModel::Parts &, StageRig &r) { r.mounts->add(card.root(), QStringLiteral("CARD")); },
                 {}, &fakeReading);
    const QString footage = rig.path(QStringLiteral("Footage"));
    QDir().mkpath(footage);
    rig.model->settings().setDestinationPath(footage);
    ASSERT_TRUE(rig.waitForSession(card.root()));
    // The amount needed comes from the plan, so its presence shows that the plan has reached the
    // stage.
    ASSERT_TRUE(waitUntil([&] {
        rig.stage->refreshNow();
        return rig.stage->spaceInfo()->current().needs.has_value();
    }));
    EXPECT_EQ(rig.stage->layoutModel().plan().size(), 2);
    // 3000 and 2000 bytes make 5000, shown as 5 KB in decimal units.
    EXPECT_EQ(rig.stage->spaceInfo()->current().needs, QStringLiteral("needs 5 KB"));
    EXPECT_TRUE(rig.stage->layoutView()->isVisibleTo(rig.stage.get()));
    EXPECT_TRUE(rig.stage->layoutModel().editable());
    EXPECT_EQ(rig.stage->layoutModel().root(), footage);
    rig.model->busy = true;
    rig.stage->refreshNow();
    EXPECT_FALSE(rig.stage->layoutModel().editable());
}

// The model's preview planner, which the stage shows, plans on a worker, never on the main thread: typing the project
// waits until it settles and then plans once, with the newest name; a camera, quick dump and new files plan on the
// next turn; what the stage shows is the newest plan that arrived, made with the names already at the destination.
TEST(PreviewPlanner, PlansOnAWorkerOncePerSettledChange)
{
    // The count of plans started is the measure throughout: it must stay still while typing goes
    // on and grow by one for each settled change.
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/100MSDCF/DSC00012.JPG"), QByteArray(3000, 'p'));
    card.write(QStringLiteral("DCIM/100MSDCF/DSC00013.JPG"), QByteArray(2000, 'p'));
    StageRig rig([&](AppModel::Parts &, StageRig &r) { r.mounts->add(card.root(), QStringLiteral("CARD")); },
                 {}, &fakeReading);
    const QString footage = rig.path(QStringLiteral("Footage"));
    QDir().mkpath(footage + QStringLiteral("/ShootAB/JPG"));
    // An empty file will do, since its name is what matters: with number 0007 taken, the two
    // photos have to become 0008 and 0009.
    QFile earlier(footage + QStringLiteral("/ShootAB/JPG/ShootAB_0007.jpg"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    rig.model->settings().setFolderTemplate(QStringLiteral("{project}"));
    rig.model->settings().setFileTemplate(QStringLiteral("{project}_{seq}"));
    rig.model->settings().setDestinationPath(footage);
    ASSERT_TRUE(rig.waitForSession(card.root()));
    const PreviewPlanner &planner = rig.model->previewPlanner();
    const auto names = [&] {
        QStringList names;
        for (const PlannedFile &file : planner.plan())
            names << file.relativePath();
        return names;
    };
    // Both parts are needed: a plan may still be on its way while the last one is shown, and an
    // empty plan would say nothing about names.
    const auto settled = [&] { return !planner.isPending() && !planner.plan().isEmpty(); };
    ASSERT_TRUE(waitUntil(settled));

    // Ten keys and three backspaces, each followed by a turn of the event loop as typing would be: no plan until
    // typing settles, then one.
    const std::shared_ptr<OffloadSession> session = rig.model->cardController().session();
    // Taken after the first plan settled, so that the plans made while the rig started up do not
    // count.
    int started = planner.started();
    session->setProjectInput(QString());
    // The events are handled after every key, which gives a planner that does not wait for a pause
    // the chance to start too early and be caught.
    for (const QChar key : QStringLiteral("ShootABCDE")) {
        session->setProjectInput(session->projectInput() + key);
        QCoreApplication::processEvents();
    }
    session->setProjectInput(QStringLiteral("ShootAB"));
    QCoreApplication::processEvents();
    EXPECT_EQ(planner.started(), started);
    // A change that waits for typing to settle counts as pending although no plan has started for
    // it.
    EXPECT_TRUE(planner.isPending());
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(planner.started(), started + 1);
    EXPECT_EQ(names().join(u' ').toStdString(), "ShootAB/JPG/ShootAB_0008.jpg ShootAB/JPG/ShootAB_0009.jpg")
        << "the names continue after the one already there";
    EXPECT_EQ(rig.stage->layoutModel().root(), footage);

    // Anything but the project's name plans on the next turn.
    const Camera camera = rig.model->cameras().add(QStringLiteral("Alpha"), QStringLiteral("A"));
    // The last field tells whether the planned names must differ afterwards. The templates in use,
    // "{project}" and "{project}_{seq}", do not mention the camera, so choosing one makes a new
    // plan with the same names.
    struct Change
    {
        const char *what;
        std::function<void()> change;
        bool namesChange;
    };
    const QList<Change> changes{
        {"a camera", [&] { rig.model->offloadController().selectCamera(camera.id); }, false},
        {"quick dump", [&] { rig.model->settings().setQuickDump(true); }, true},
        {"a file template", [&] { rig.model->settings().setFileTemplate(QStringLiteral("{original}")); }, true},
    };
    for (const Change &c : changes) {
        // Read again for each change, as the change before it has raised the count.
        started = planner.started();
        const QStringList before = names();
        c.change();
        // One turn of the event loop has to be enough here, unlike for the project's name.
        QCoreApplication::processEvents();
        EXPECT_EQ(planner.started(), started + 1) << c.what;
        ASSERT_TRUE(waitUntil(settled)) << c.what;
        // Looked at a second time once everything has settled: a change that planned at once and
        // then again after a pause would show up here.
        EXPECT_EQ(planner.started(), started + 1) << c.what;
        EXPECT_EQ(names() != before, c.namesChange) << c.what;
    }
}

// A new reading moves the used part over 0.3 seconds, easing in and out; the first reading is drawn as it is, and
// with reduced motion every reading is.
TEST(CapacityBar, ANewShareEasesIntoPlaceUnlessMotionIsReduced)
{
    // Both motion settings go through the same steps; what differs is the share expected at each
    // moment.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        // Of 1000 bytes, 500 free means a used share of 0.5 and 250 free a share of 0.75.
        DestinationFacts usedHalf, usedThreeQuarters;
        usedHalf.isDirectory = usedThreeQuarters.isDirectory = true;
        usedHalf.totalBytes = usedThreeQuarters.totalBytes = 1000;
        usedHalf.availableBytes = 500;
        usedThreeQuarters.availableBytes = 250;
        SpaceInfo gauge;
        theme.show(gauge, QSize(260, 60));
        gauge.show(usedHalf, std::nullopt);
        const CapacityBar *bar = gauge.bar();
        // Checked before the clock has moved, so the first reading cannot have been eased in from
        // zero.
        EXPECT_EQ(bar->shownFraction(), 0.5);

        gauge.show(usedThreeQuarters, std::nullopt);
        struct Moment
        {
            double after; // seconds since the change
            double shown;
        };
        // An ease that is symmetrical is half done at half its time: after 0.15 of 0.3 seconds the
        // bar has covered half of the way from 0.5 to 0.75, which is 0.625.
        const Moment moments[] = {{0, 0.5}, {0.15, 0.625}, {0.3, 0.75}};
        double clock = 0;
        for (const Moment &m : moments) {
            // run() takes a length of time, not a point in time, so it is given the difference: 0,
            // then 0.15, then 0.15 again.
            theme.run(m.after - clock);
            clock = m.after;
            EXPECT_NEAR(bar->shownFraction(), reduced ? 0.75 : m.shown, 0.01) << m.after;
        }
        // A bar that reached its value but still asked for frames would keep the window
        // repainting.
        EXPECT_FALSE(theme.animating());
    }
}

// A folder dragged over the stage: the highlight fades in while the whole stage grows by 1.5 % on a spring that settles
// within 0.6 seconds, and both go back when the folder leaves. With reduced motion the highlight eases in and out over
// 0.15 seconds and the stage keeps its size.
TEST(DestinationStage, AFolderOverTheStageFadesTheHighlightInAndGrowsTheStageUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        StageRig rig({}, {}, &fakeReading);
        theme.show(*rig.stage, QSize(270, 560));
        const QString footage = rig.path(QStringLiteral("Footage"));
        ASSERT_TRUE(QDir().mkpath(footage));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(footage)});

        // Each pair holds the highlight's opacity and the stage's scale. The second leg starts
        // from the values where the first one ended, so the order of the legs matters.
        struct Leg
        {
            const char *what;
            std::function<void()> act;
            std::pair<double, double> from, to;
        };
        // With reduced motion the scale is 1 at both ends of both legs, which makes the checks
        // below demand that it does not move.
        const double grown = reduced ? 1.0 : DestinationStageView::dropScale;
        const Leg legs[] = {
            {"the folder comes", [&] { EXPECT_TRUE(dragEnter(rig.stage.get(), data)); }, {0, 1}, {1, grown}},
            {"the folder leaves",
             [&] {
                 QDragLeaveEvent leave;
                 QCoreApplication::sendEvent(rig.stage.get(), &leave);
             },
             {1, grown}, {0, 1}},
        };
        for (const Leg &leg : legs) {
            SCOPED_TRACE(leg.what);
            const auto near = [&rig](std::pair<double, double> expected) {
                const auto [opacity, scale] = rig.stage->dropFeedback();
                EXPECT_NEAR(opacity, expected.first, 1e-9);
                EXPECT_NEAR(scale, expected.second, 1e-9);
            };
            leg.act();
            // The clock has not moved since the event, so the values must still be the old ones; a
            // jump at the start of the motion would be caught here.
            near(leg.from);
            // A moment inside the motion: 0.05 seconds is a third of the short fade, and 0.1 lies
            // well before the spring settles.
            theme.run(reduced ? 0.05 : 0.1);
            const auto [opacity, scale] = rig.stage->dropFeedback();
            EXPECT_GT(opacity, 0.05);
            EXPECT_LT(opacity, 0.95);
            if (!reduced) {
                EXPECT_GT(scale, 1.0);
                // The stage has moved less than the whole way from where the leg began, so it is
                // still travelling in either direction.
                EXPECT_LT(std::abs(scale - leg.from.second), std::abs(leg.to.second - leg.from.second));
            }
            // Together with the first step this makes 0.6 seconds, the time within which the
            // spring has to settle.
            theme.run(0.5);
            near(leg.to);
        }
        EXPECT_FALSE(theme.animating());
    }
}

// New clips bring the layout panel: it slides down into its place from above while it fades in, on a spring that has
// settled within half a second. With reduced motion it is simply there.
// The layout panel comes with the first new clips, sliding down from above its place while it fades in, and goes the
// same way back up when no new clip remains, both on a spring that settles within half a second; meanwhile the
// leaving panel still shows its folders. With reduced motion it is simply there, then simply gone.
TEST(DestinationStage, TheLayoutPanelSlidesInWithTheFirstNewClipsAndOutWhenNoneRemainUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardFolder card;
        ORVEL_REQUIRE_CARD_FOLDERS(card);
        const QString photo = QStringLiteral("DCIM/100MSDCF/DSC00012.JPG");
        card.write(photo, QByteArray(3000, 'p'));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        StageRig rig([&](AppModel::Parts &, StageRig &r) { r.mounts->add(card.root(), QStringLiteral("CARD")); },
                     {}, &fakeReading);
        theme.show(*rig.stage, QSize(270, 560));
        const QString footage = rig.path(QStringLiteral("Footage"));
        QDir().mkpath(footage);
        rig.model->settings().setDestinationPath(footage);
        ASSERT_TRUE(rig.waitForSession(card.root()));
        FolderLayoutView *layout = rig.stage->layoutView();
        ASSERT_TRUE(waitUntil([&] {
            rig.stage->refreshNow();
            return layout->isVisibleTo(rig.stage.get());
        }));
        // Read right after the panel appeared, before the clock has run, so these are the values
        // the entrance starts from.
        const auto [opacity, offset] = rig.stage->layoutEntrance();
        if (reduced) {
            EXPECT_EQ(opacity, 1.0);
            EXPECT_EQ(offset, 0.0);
        } else {
            EXPECT_EQ(opacity, 0.0);
            // Negative offsets lie above the place of rest; starting at least its own height up,
            // the panel has none of itself in its place yet.
            EXPECT_LE(offset, -layout->sizeHint().height());
            theme.run(0.1);
            const auto [midOpacity, midOffset] = rig.stage->layoutEntrance();
            EXPECT_GT(midOpacity, 0.1);
            EXPECT_LT(midOpacity, 0.95);
            EXPECT_LT(midOffset, 0.0);
            // Still above its place but lower than at the start, so it is moving down.
            EXPECT_GT(midOffset, offset);
            // 0.1 and 0.4 seconds make the half second the spring is allowed.
            theme.run(0.4);
            EXPECT_EQ(rig.stage->layoutEntrance(), (std::pair<double, qreal>(1, 0)));
        }

        // The card is scanned again with nothing new on it.
        layout->rebuildNow();
        const int rowsShown = int(layout->rowViews().size());
        // More than one row, so that the later comparison would notice a panel that lost its
        // folders on the way out.
        ASSERT_GT(rowsShown, 1);
        ASSERT_TRUE(scanWithout(rig, card, photo));
        if (reduced) {
            EXPECT_FALSE(layout->isVisibleTo(rig.stage.get())) << "the panel stayed";
            continue;
        }
        EXPECT_TRUE(layout->isVisibleTo(rig.stage.get())) << "the panel went at once";
        // The exit begins at rest: the plan is already empty, but no time has passed on the frozen
        // clock.
        EXPECT_EQ(rig.stage->layoutEntrance(), (std::pair<double, qreal>(1, 0)));
        theme.run(0.1);
        QCoreApplication::processEvents();
        // Makes the rows anew from the layout's model. If the model had already been given the
        // empty plan, they would vanish here, in the middle of the exit.
        layout->rebuildNow();
        const auto [leaving, up] = rig.stage->layoutEntrance();
        EXPECT_GT(leaving, 0.05);
        EXPECT_LT(leaving, 0.9);
        EXPECT_LT(up, 0.0) << "the panel leaves upward";
        // Part of the panel is still inside its place, so it is seen sliding and has not jumped to
        // the end.
        EXPECT_GT(up, -layout->height());
        EXPECT_EQ(int(layout->rowViews().size()), rowsShown) << "the leaving panel lost its folders";
        // Once the exit has run its half second the panel has to be hidden, not just transparent.
        theme.run(0.4);
        EXPECT_FALSE(layout->isVisibleTo(rig.stage.get()));
    }
}

// The layout panel comes and goes from under the folder and its free space, never over them: on every frame of its
// entrance with the first new clips, and of its exit when a scan finds none left, the folder's name and the
// "… available" line above it are drawn as they are at rest, in light and dark, at a tall and a short stage.
TEST(DestinationStage, TheLayoutPanelSlidesInAndOutFromUnderTheFolderAndItsFreeSpace)
{
    for (const AppAppearance appearance : {AppAppearance::light, AppAppearance::dark}) {
        // The short stage leaves less room under the header, where a panel would sooner get into
        // the texts.
        for (const QSize size : {QSize(270, 560), QSize(250, 430)}) {
            SCOPED_TRACE(QStringLiteral("%1, %2×%3")
                             .arg(appearance == AppAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            // Each round needs its own card, because the round ends by removing the card's only
            // file.
            CardFolder card;
            ORVEL_REQUIRE_CARD_FOLDERS(card);
            const QString photo = QStringLiteral("DCIM/100MSDCF/DSC00012.JPG");
            card.write(photo, QByteArray(3000, 'p'));
            FrozenTheme theme(ThemeID::standard, appearance, withMotion(false));
            StageRig rig([&](AppModel::Parts &, StageRig &r) { r.mounts->add(card.root(), QStringLiteral("CARD")); },
                         {}, &fakeReading);
            theme.show(*rig.stage, size);
            const QString footage = rig.path(QStringLiteral("Footage"));
            QDir().mkpath(footage);
            rig.model->settings().setDestinationPath(footage);
            ASSERT_TRUE(rig.waitForSession(card.root()));
            FolderLayoutView *layout = rig.stage->layoutView();
            // The texts above the panel, in the stage's coordinates.
            const auto header = [&] {
                // The folder comes first and the free space last; the message in followPanel and
                // the check at rest both rely on that order.
                QList<QRect> areas;
                for (QWidget *text : {static_cast<QWidget *>(rig.stage->picker()),
                                      rig.stage->findChild<QWidget *>(QStringLiteral("availableText"))})
                    areas.append(QRect(text->mapTo(rig.stage.get(), QPoint(0, 0)), text->size()));
                return areas;
            };
            const auto crops = [&](const QList<QRect> &areas) {
                // One picture of the whole stage serves both areas, so the panel is caught
                // painting over the texts and both crops show the same moment.
                const QImage image = snapshot(*rig.stage);
                QList<QImage> parts;
                for (const QRect &area : areas)
                    parts.append(image.copy(area));
                return parts;
            };
            // Every frame of a motion of the panel, against the header at rest once it is over.
            const auto followPanel = [&](const char *what) {
                // Taken once, before the motion, and used for every frame, so that all crops cover
                // the same pixels.
                const QList<QRect> areas = header();
                QList<QList<QImage>> frames;
                // 40 frames of a sixtieth of a second cover about 0.67 seconds, more than the half
                // second of the spring. The picture is taken before the step, so the very first
                // frame is included.
                for (int frame = 0; frame < 40; ++frame) {
                    frames.append(crops(areas));
                    theme.step(1.0 / 60.0);
                }
                theme.run(1.0);
                // If the header had moved, the crops would differ for that reason and the
                // comparison would mean nothing. A failure here leaves just this lambda; the test
                // itself goes on.
                ASSERT_EQ(header(), areas) << what << ": the header moved";
                const QList<QImage> rest = crops(areas);
                for (qsizetype frame = 0; frame < frames.size(); ++frame)
                    for (qsizetype area = 0; area < areas.size(); ++area)
                        EXPECT_EQ(frames[frame][area], rest[area])
                            << what << ": frame " << frame << " overprints "
                            << (area == 0 ? "the folder" : "the free space");
            };

            // The wait takes real time but none on the theme's clock, so the entrance is still at
            // its first frame when followPanel starts.
            ASSERT_TRUE(waitUntil([&] {
                rig.stage->refreshNow();
                return layout->isVisibleTo(rig.stage.get());
            }));
            followPanel("coming in");
            ASSERT_EQ(rig.stage->layoutEntrance(), (std::pair<double, qreal>(1, 0)));
            // At rest the panel has to stand clear of the free space line altogether, whatever is
            // painted on top.
            EXPECT_FALSE(QRect(layout->mapTo(rig.stage.get(), QPoint(0, 0)), layout->size())
                             .intersects(header().last()))
                << "the panel at rest covers the free space";

            ASSERT_TRUE(scanWithout(rig, card, photo));
            // Brings the rows up to date before the exit is followed, so that a late rebuild does
            // not fall into its frames.
            layout->rebuildNow();
            followPanel("going");
            // Confirms that the frames compared did belong to an exit that was carried through.
            EXPECT_FALSE(layout->isVisibleTo(rig.stage.get()));
        }
    }
}
