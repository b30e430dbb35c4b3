// A card's already offloaded files as the running window marks them. The ledger changes while the card is on screen
// (another run's record of the same file), so that a copy missing at the destination counts as found again, or one on
// record counts as gone: the file's mark in the list's row and on the grid's tile, and the choices of its context
// menu, follow as soon as the card's files are judged again, without the card being read again.
#include "CardApp.h"

#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "orvel/MainWindowStages.h"
#include "scanning/ClipScanner.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/models/ClipsListModel.h"
#include "support/HangLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString cardUuid = QStringLiteral("5C1D-7E22");
const QString fileID = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");
const QString learntID = QStringLiteral("DCIM/100CANON/IMG_0002.JPG"); // new until the ledger learns of its copy
const QString missingDetail = QStringLiteral("Copy missing at the destination");
// The context menu's choices, as a failure prints them.
const std::string missingMenu = "Preview, Re-offload This File";
const std::string offloadedMenu = "Preview, Re-offload This File, Show Copy in Files";

// How the session judges the file now: true when its copy is missing, false when offloaded, none otherwise.
std::optional<bool> judged(const OffloadSession &session)
{
    const auto holds = [](const QList<Clip> &clips) {
        return std::any_of(clips.cbegin(), clips.cend(), [](const Clip &clip) { return clip.relativePath == fileID; });
    };
    if (holds(session.inventory().missing))
        return true;
    if (holds(session.inventory().offloaded))
        return false;
    return std::nullopt;
}

// The choices of the context menu the menu key opens on the item under the focus; the menu runs its own loop, so it
// is read and closed from within.
template <typename View>
std::string contextMenu(View &view)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.itemRect(fileID).center());
    QStringList offered;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                if (!action->isSeparator())
                    offered << action->text();
            menu->close();
        }
    });
    QTest::keyClick(&view, Qt::Key_Menu);
    return offered.join(QStringLiteral(", ")).toStdString();
}

} // namespace

TEST(OffloadedMarks, AFilesMarkAndMenuFollowTheLedgerWhileItsCardIsShown)
{
    struct Case
    {
        const char *what;
        bool startsMissing;
    };
    for (const Case &c : {Case{"a copy missing at the destination, recorded again where it is", true},
                          Case{"an offloaded file, recorded again where no copy is", false}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir destination;
        CardApp app([&](AppModel &model) {
            quietRunInto(destination.path(), QStringLiteral("Marks"))(model);
            model.settings().setMediaLayout(MediaLayout::list);
        });
        ORVEL_REQUIRE_CARD_FOLDERS(app);

        // The file as an earlier run recorded it: its copy is where the record says, or nowhere.
        const QList<Clip> clips =
            ClipScanner::scanReport(app.card.root(), {MediaCategory::photo}, FileRules::standard()).clips;
        const auto find = [&](const QString &id) {
            return std::find_if(clips.cbegin(), clips.cend(), [&](const Clip &clip) { return clip.relativePath == id; });
        };
        const auto file = find(fileID);
        const auto learnt = find(learntID);
        ASSERT_NE(file, clips.cend());
        ASSERT_NE(learnt, clips.cend());
        const QString kept = destination.filePath(QStringLiteral("Marks/IMG_0001.JPG"));
        const QString gone = destination.filePath(QStringLiteral("Earlier/IMG_0001.JPG"));
        const QString learntCopy = destination.filePath(QStringLiteral("Marks/IMG_0002.JPG"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).path()));
        ASSERT_TRUE(QFile::copy(file->url, kept));
        ASSERT_TRUE(QFile::copy(learnt->url, learntCopy));
        const auto record = [&](const Clip &clip, const QString &copy) {
            LedgerEntry entry;
            entry.sourceKey = clip.ledgerKey(cardUuid);
            entry.cardName = QStringLiteral("A001");
            entry.sourceRelativePath = clip.relativePath;
            entry.destinationPath = copy;
            entry.size = clip.size;
            entry.sha256 = QString(64, u'0');
            entry.offloadedAt = QDateTime::currentDateTimeUtc();
            app.model->ledger().add(entry, false);
        };
        record(*file, c.startsMissing ? gone : kept);

        app.mounts->mount(app.card.root(), QStringLiteral("A001"), cardUuid);
        MediaStageModel &stage = app.stages->mediaStage();
        ASSERT_TRUE(waitUntil(
            [&] { return stage.session() && stage.session()->card().url == app.card.root() && !app.model->cardController().isScanning(); },
            HangLimit::msecs));
        const std::shared_ptr<OffloadSession> session = stage.session();
        ASSERT_EQ(judged(*session), c.startsMissing);
        auto *media = app.window->findChild<ClipsStageView *>(QStringLiteral("mediaStage"));
        ASSERT_NE(media, nullptr);
        ClipsListView &list = *media->list();
        MediaStageGrid &grid = *media->grid();
        const ClipsListModel &rows = *list.listModel();
        stage.setScope(ListScope::offloaded);
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && rows.rowOf(fileID) >= 0; }));

        const auto expectRow = [&](bool missing, const char *when) {
            SCOPED_TRACE(when);
            const QModelIndex row = rows.index(rows.rowOf(fileID));
            EXPECT_EQ(row.data(ClipsListModel::MissingRole).toBool(), missing);
            EXPECT_EQ(row.data(ClipsListModel::DetailRole).toString() == missingDetail, missing)
                << row.data(ClipsListModel::DetailRole).toString().toStdString();
            EXPECT_EQ(contextMenu(list), missing ? missingMenu : offloadedMenu);
        };
        expectRow(c.startsMissing, "as the card was read");

        // The row as the list is told to paint it again: a row is painted anew only when its model says it changed.
        std::optional<bool> painted;
        QObject::connect(&rows, &QAbstractItemModel::dataChanged, &list,
                         [&](const QModelIndex &first, const QModelIndex &last) {
                             const int row = rows.rowOf(fileID);
                             if (row >= first.row() && row <= last.row())
                                 painted = rows.index(row).data(ClipsListModel::MissingRole).toBool();
                         });
        record(*file, c.startsMissing ? kept : gone);
        ASSERT_TRUE(waitUntil([&] { return judged(*session) == !c.startsMissing; }))
            << "the card's files were not judged against the changed ledger";
        ASSERT_EQ(stage.session(), session) << "the card was read again";
        EXPECT_EQ(painted, !c.startsMissing) << "the list was not told that the row's mark changed";
        expectRow(!c.startsMissing, "in the list, once the ledger changed");
        // A file to copy whose copy the ledger learns of joins the list.
        record(*learnt, learntCopy);
        ASSERT_TRUE(waitUntil([&] { return session->offloadedIDs().contains(learntID); }));
        EXPECT_TRUE(waitUntil([&] { return rows.rowOf(learntID) >= 0; }))
            << "the offloaded list did not take the file";

        // Back as it was, with the grid on screen: its tile and the tile's menu follow in turn.
        app.model->settings().setMediaLayout(MediaLayout::grid);
        ASSERT_TRUE(waitUntil([&] { return grid.isVisible() && grid.indexOf(fileID) >= 0; }));
        // The tile as the grid paints it: one on screen is taken again only when its model says it changed.
        const auto tile = [&] { return grid.tile(grid.indexOf(fileID)); };
        EXPECT_EQ(tile().status.kind, c.startsMissing ? MediaTileInfo::Status::offloaded : MediaTileInfo::Status::missing);
        record(*file, c.startsMissing ? gone : kept);
        ASSERT_TRUE(waitUntil([&] { return judged(*session) == c.startsMissing; }));
        EXPECT_EQ(tile().status.kind, c.startsMissing ? MediaTileInfo::Status::missing : MediaTileInfo::Status::offloaded)
            << "the grid's tile kept its mark";
        EXPECT_EQ(tile().detail == QStringLiteral("Copy missing"), c.startsMissing) << tile().detail.toStdString();
        EXPECT_EQ(contextMenu(grid), c.startsMissing ? missingMenu : offloadedMenu);
    }
}
