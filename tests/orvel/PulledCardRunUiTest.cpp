// A card pulled in the middle of its offload, in the window the application assembles: once the run has ended every
// file it touched shows what became of it, in the list and in the grid (copied; failed, with the reason on hover;
// not copied because the run stopped), nothing shows as being copied any more, and the problems say in the user's
// words that the card was removed, while the log keeps what the system said.
#include "CardApp.h"

#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "orvel/MainWindowStages.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/FailureList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/Popover.h"
#include "ui/main/models/ClipsListModel.h"
#include "support/HangLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString removed = u"The card was removed before this file was copied."_s;

QMutex loggedLock;
QStringList logged;

// What the application logs while the test runs.
class LogCapture
{
public:
    LogCapture()
    {
        const QMutexLocker lock(&loggedLock);
        logged.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            const QMutexLocker lock(&loggedLock);
            logged.append(message);
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const
    {
        const QMutexLocker lock(&loggedLock);
        return logged;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(PulledCardRun, EveryFileTheRunTouchedShowsItsOutcomeOnceTheCardIsPulled)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    // Five photos, in the order of their times; the copy is held at the third while the card goes.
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
    const QString held = ids.at(2);
    const QString heldPath = card.root() + u'/' + held;

    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    RunningApp app({handMountedCards(mounts), [&](AppModel &model) {
                        quietRunInto(destination.path(), u"Pulled"_s)(model);
                        model.settings().setMediaLayout(MediaLayout::list);
                        model.settings().setShowListThumbnails(false);
                    }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), u"PULLED"_s);
    MediaStageModel &stage = app.stages->mediaStage();
    ASSERT_TRUE(waitUntil(
        [&] {
            return stage.session() && stage.session()->card().url == card.root()
                && !app.model->cardController().isScanning() && stage.session()->newClips().size() == 5;
        }));
    // Read after the scan, the third photo is a pipe: its copy waits until the test lets it end.
    ASSERT_TRUE(QFile::remove(heldPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(heldPath).constData(), 0600), 0);

    LogCapture log;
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
    // Pulled: the card's files are gone and its mount with them; then the held copy goes on.
    ASSERT_TRUE(QDir(card.root()).removeRecursively());
    mounts->unmount(card.root());
    ::close(writer);

    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::msecs);
    ASSERT_TRUE(completion);
    EXPECT_EQ(completion->title(), u"Finished with Problems"_s);
    ASSERT_EQ(stage.session(), session);
    const OffloadSummary summary = *session->summary();
    EXPECT_EQ(summary.copied, 2);
    EXPECT_EQ(summary.failed, 3);
    ASSERT_TRUE(completion->problemsButton()->isVisible());
    QTest::mouseClick(completion->problemsButton(), Qt::LeftButton);
    ASSERT_TRUE(completion->problemsPopover());
    auto *failures = completion->problemsPopover()->findChild<FailureList *>();
    ASSERT_TRUE(failures);
    ASSERT_EQ(failures->lines().size(), 3);
    for (const QString &line : failures->lines())
        EXPECT_TRUE(line.endsWith(removed)) << line.toStdString();
    completion->problemsPopover()->close();
    EXPECT_FALSE(log.lines().filter(u"No such file or directory"_s).isEmpty())
        << "the log lost the system's words:\n" << log.lines().join(u'\n').toStdString();

    auto *media = app.window->findChild<ClipsStageView *>(u"mediaStage"_s);
    ASSERT_NE(media, nullptr);
    ClipsListView &list = *media->list();
    const ClipsListModel &rows = *list.listModel();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible() && rows.rowCount() == 5; }));
    const auto rowOf = [&](const QString &id) {
        return rows.index(rows.rowOf(id)).data(ClipsListModel::PlannedRowRole).value<MediaStageTexts::PlannedRow>();
    };
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        const MediaStageTexts::PlannedRow row = rowOf(ids[i]);
        EXPECT_FALSE(row.isActive) << "a row still shows its file as being copied";
        EXPECT_EQ(list.rowLook(ids[i]).highlight, 0.0);
        EXPECT_EQ(row.isVerified, i < 2);
        EXPECT_EQ(row.notCopied.has_value(), i >= 2);
        if (row.notCopied) {
            EXPECT_TRUE(row.notCopied->failed);
            EXPECT_EQ(row.notCopied->reason, removed);
        }
    }
    // The reason on hover, over the row of a file that failed.
    const QRect failedRow = list.itemRect(ids[3]);
    QHelpEvent hover(QEvent::ToolTip, failedRow.center(), list.viewport()->mapToGlobal(failedRow.center()));
    QApplication::sendEvent(list.viewport(), &hover);
    EXPECT_TRUE(QToolTip::text().contains(removed)) << QToolTip::text().toStdString();
    QToolTip::hideText();

    app.model->settings().setMediaLayout(MediaLayout::grid);
    MediaStageGrid &grid = *media->grid();
    ASSERT_TRUE(waitUntil([&] { return grid.isVisible() && grid.count() == 5; }));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        const MediaTileInfo tile = grid.tile(grid.indexOf(ids[i]));
        EXPECT_EQ(tile.status.kind, i < 2 ? MediaTileInfo::Status::verified : MediaTileInfo::Status::failed);
        EXPECT_EQ(tile.outcome, i < 2 ? QString() : removed);
        EXPECT_FALSE(grid.ringFraction(ids[i]).has_value()) << "a tile still shows its copy's ring";
        EXPECT_EQ(grid.ringOpacity(ids[i]), 0.0);
    }
}
