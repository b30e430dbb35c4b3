// A run cancelled from the offload bar, in the window the application assembles: once it has ended, every file it
// did not reach is marked in the list with the grey "not copied" symbol where the row's status is drawn (not the
// orange of a failure, not the green check of a copy), says why, and shows as not copied in the grid.
#include "CardApp.h"
#include "Contrast.h"
#include "Painted.h"

#include "app/media/MediaStageModel.h"
#include "app/media/RunOutcomes.h"
#include "engine/OffloadSession.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/ProgressRow.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/theme/SystemColors.h"
#include "support/HangLimit.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where a list row draws its status symbol: at its trailing end, 18 points square, centred on the row.
QRect statusOf(const QRect &row)
{
    return QRect(row.right() - 10 - 18, row.center().y() - 9, 18, 18);
}

} // namespace

TEST(CancelledRun, TheFilesItDidNotReachAreMarkedGreyAsNotCopied)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    // Five photos, in the order of their times; the copy is held at the third while the run is cancelled.
    QStringList ids;
    const QDateTime start(QDate(2024, 5, 3), QTime(10, 0), QTimeZone::utc());
    for (int i = 1; i <= 5; ++i) {
        const QString id = u"DCIM/100CANON/IMG_%1.JPG"_s.arg(i, 4, 10, QLatin1Char('0'));
        card.write(id, QByteArray(3000 + i, 'p'));
        QFile file(card.root() + u'/' + id);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs(60 * i), QFileDevice::FileModificationTime));
        ids.append(id);
    }
    const QString heldPath = card.root() + u'/' + ids.at(2);

    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), [&](AppModel &model) {
                        quietRunInto(destination.path(), u"Cancelled"_s)(model);
                        model.settings().setAppearance(AppAppearance::light);
                        model.settings().setMediaLayout(MediaLayout::list);
                        model.settings().setShowListThumbnails(false);
                    }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), u"STOPPED"_s);
    MediaStageModel &stage = app.stages->mediaStage();
    ASSERT_TRUE(waitUntil(
        [&] {
            return stage.session() && stage.session()->card().url == card.root()
                && !app.model->cardController().isScanning() && stage.session()->newClips().size() == 5;
        }));
    // Read after the scan, the third photo is a pipe: its copy waits until the test lets it end.
    ASSERT_TRUE(QFile::remove(heldPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(heldPath).constData(), 0600), 0);

    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    const std::shared_ptr<OffloadSession> session = stage.session();
    ASSERT_TRUE(session);
    int writer = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            writer = ::open(QFile::encodeName(heldPath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        }))
        << "the copy never reached the third photo";
    auto *progress = app.window->findChild<ProgressRow *>();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(waitUntil([&] { return progress->cancelButton()->isVisible(); }));
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    ::close(writer);

    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::msecs);
    ASSERT_TRUE(completion);
    ASSERT_EQ(stage.session(), session);

    auto *media = app.window->findChild<ClipsStageView *>(u"mediaStage"_s);
    ASSERT_NE(media, nullptr);
    ClipsListView &list = *media->list();
    const ClipsListModel &rows = *list.listModel();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible() && rows.rowCount() == 5; }));
    // The rows come in once the plan has named them, which may be while the run goes on: their entrance fades them in
    // on the theme's clock, and a mark read before it ends is paler than the grey it is drawn in.
    ASSERT_TRUE(app.filesToCopyCameIn(HangLimit::msecs)) << "the files to copy never finished coming in";
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        const QModelIndex index = rows.index(rows.rowOf(ids[i]));
        const MediaStageTexts::PlannedRow row = index.data(ClipsListModel::PlannedRowRole).value<MediaStageTexts::PlannedRow>();
        EXPECT_FALSE(row.isActive) << "a row still shows its file as being copied";
        // The files before the held one may or may not have been verified when the run stopped; those after it were
        // not reached.
        if (i > 2) {
            ASSERT_TRUE(row.notCopied);
            EXPECT_FALSE(row.notCopied->failed);
            EXPECT_EQ(row.notCopied->reason, RunOutcomes::notReachedReason());
        }
        list.scrollTo(index);
        const QImage drawn = Painted::now(list.viewport());
        const QRect rowRect = list.itemRect(ids[i]);
        ASSERT_TRUE(drawn.rect().contains(statusOf(rowRect))) << "the row's status is not in view";
        const QRgb behind = Contrast::background(drawn, rowRect);
        const QRgb ink = Contrast::inkColour(drawn, behind, statusOf(rowRect));
        const QRgb grey = Contrast::over(SystemColors::secondary(false), behind);
        if (row.notCopied && !row.notCopied->failed) {
            EXPECT_TRUE(Contrast::alike(ink, grey)) << "the status is drawn in " << QColor(ink).name().toStdString()
                                                    << ", not in " << QColor(grey).name().toStdString();
            EXPECT_GE(Contrast::ratio(ink, behind), 3.0) << "the grey mark does not stand out from its row";
        } else {
            EXPECT_FALSE(Contrast::alike(ink, grey)) << "a file with another outcome is marked grey";
        }
    }

    app.model->settings().setMediaLayout(MediaLayout::grid);
    MediaStageGrid &grid = *media->grid();
    ASSERT_TRUE(waitUntil([&] { return grid.isVisible() && grid.count() == 5; }));
    for (int i = 3; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        const MediaTileInfo tile = grid.tile(grid.indexOf(ids[i]));
        EXPECT_EQ(tile.status.kind, MediaTileInfo::Status::notCopied);
        EXPECT_EQ(tile.outcome, RunOutcomes::notReachedReason());
    }
}
