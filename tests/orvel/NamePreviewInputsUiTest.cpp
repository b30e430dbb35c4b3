// The names the window shows before a copy follow every input of the plan: after any one of them changes alone, the
// model's one preview planner holds the names the copy gets, the media stage's list or grid and the destination
// stage's layout show what it planned, and a copy started then gets exactly those.
#include "CardApp.h"
#include "app/offload/OffloadController.h"
#include "engine/OffloadPlanner.h"
#include "app/destination/FolderTree.h"
#include "app/destination/PreviewPlanner.h"
#include "orvel/MainWindowStages.h"
#include "scanning/Ledger.h"
#include "ui/destination/DestinationStageView.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/models/MediaTileModel.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sorting makes two plans compare by the paths they hold, whatever order their files come in. A
// path planned twice stays in the list twice, so a duplicate would still show as a difference.
QStringList paths(const QList<PlannedFile> &plan)
{
    QStringList paths;
    for (const PlannedFile &file : plan)
        paths << file.relativePath();
    paths.sort();
    return paths;
}

// The parent folders are made first because opening a QFile for writing does not create them. If
// that fails, the open fails too and the result is false. An existing file is emptied, and a
// partial write also counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The names a copy started now gets, planned as the copy plans them, from the inputs the application holds now.
QStringList copyNames(AppModel &model)
{
    const std::shared_ptr<OffloadSession> &session = model.cardController().session();
    // Without a card session or a usable naming there is nothing to plan, and both are
    // dereferenced below.
    if (!session || !model.settings().effectiveNaming())
        return {};
    // The lister looks at the destination as it is on disk at this moment, so names already taken
    // there move the numbering.
    return paths(OffloadPlanner::plan(session->newClips(), *model.settings().effectiveNaming(),
                                      model.offloadController().namingContext(*session), model.settings().fileRules(),
                                      OffloadPlanner::diskLister(model.settings().destinationPath())));
}

// What the media stage's list holds: the planned name of every row.
QStringList listNames(MediaStageModel &stage)
{
    QList<PlannedFile> planned;
    // Items without a planned name are skipped, so the result can be shorter than the list of
    // items.
    for (const MediaStageModel::Item &item : stage.items()) {
        if (item.planned)
            planned << *item.planned;
    }
    return paths(planned);
}

// What the media stage shows as it is laid out: the planned name of every row of the list, or the name under every
// tile of the grid, which shows no folders.
QStringList mediaShown(const ClipsStageView &media, bool grid)
{
    QStringList names;
    if (grid) {
        // The names are read through the view's own model, as its tiles get them. They have no
        // folder part, so they can be compared with fileNames() but not with paths().
        const MediaTileModel &tiles = *media.grid()->model();
        for (int row = 0; row < tiles.rowCount(); ++row)
            names << tiles.index(row).data(MediaTileModel::TileRole).value<MediaTileInfo>().name;
        names.sort();
        return names;
    }
    QList<PlannedFile> planned;
    const ClipsListModel &rows = *media.list()->listModel();
    for (int row = 0; row < rows.rowCount(); ++row)
        planned << rows.index(row).data(ClipsListModel::PlannedRowRole).value<MediaStageTexts::PlannedRow>().item;
    return paths(planned);
}

// The grid's counterpart of paths(): "Shoot/JPG/Shoot_A_0001.jpg" counts here only as its file
// name. Sorted for the same reason.
QStringList fileNames(const QList<PlannedFile> &plan)
{
    QStringList names;
    for (const PlannedFile &file : plan)
        names << file.fileName;
    names.sort();
    return names;
}

} // namespace

// One application runs through all the cases, and each change stays in force for the cases after
// it. The expected names therefore follow from every earlier step, and moving, adding or removing
// a case alters what the later ones must expect. The real copy at the end uses the state the last
// case leaves.
TEST(NamePreview, AfterEachInputChangesAloneTheListAndTheLayoutShowTheNamesTheCopyGets)
{
    // The folders are declared before the application, so they are destroyed after it and still
    // exist while it shuts down.
    QTemporaryDir empty;
    QTemporaryDir earlier; // holds an earlier run's copies under the names the first plan takes
    QTemporaryDir elsewhere;
    for (const char *copy : {"Shoot/JPG/Shoot_A_0001.jpg", "Shoot/JPG/Shoot_A_0002.jpg"})
        ASSERT_TRUE(writeFile(earlier.filePath(QString::fromLatin1(copy)), "an earlier run's copy"));
    // Filled in by the setup callback below, because the ids exist only once the model has added
    // the cameras.
    Camera alpha;
    Camera bravo;
    CardApp app([&](AppModel &model) {
        model.settings().setLastProject(QStringLiteral("Shoot"));
        model.settings().setDestinationPath(empty.path());
        model.settings().setEjectAfterOffload(false);
        model.settings().setSkipShortClips(false);
        model.settings().setFolderTemplate(QStringLiteral("{project}"));
        model.settings().setFileTemplate(QStringLiteral("{project}_{camera}_{seq}"));
        alpha = model.cameras().add(QStringLiteral("Alpha"), QStringLiteral("A"));
        bravo = model.cameras().add(QStringLiteral("Bravo"), QStringLiteral("B"));
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    // The card's six photos and two clips.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    ASSERT_TRUE(app.insertCard());
    app.model->offloadController().selectCamera(alpha.id);

    const PreviewPlanner &planner = app.model->previewPlanner();
    MediaStageModel &list = app.stages->mediaStage();
    auto *media = app.window->findChild<ClipsStageView *>();
    auto *stage = app.window->findChild<DestinationStageView *>(QStringLiteral("destinationStage"));
    auto *project = app.window->findChild<QLineEdit *>(QStringLiteral("projectField"));
    ASSERT_TRUE(media);
    ASSERT_TRUE(stage);
    ASSERT_TRUE(project);
    // Keys sent to a disabled field would be lost, and the project case below types into this one.
    ASSERT_TRUE(waitUntil([&] { return project->isEnabled(); }));

    // The photos go into "JPG" and the clips into "MP4" below the folder, numbered through the card.
    const auto names = [](const QString &folder, const QString &stem, const QList<int> &photos, const QList<int> &clips) {
        QStringList names;
        // Without a folder there must be no leading slash: quick dump expects "JPG/B-0001.jpg",
        // not "/JPG/B-0001.jpg".
        const QString below = folder.isEmpty() ? QString() : folder + u'/';
        // Numbers are padded to four digits, so 3 becomes "0003".
        for (int n : photos)
            names << below + QStringLiteral("JPG/") + stem + QStringLiteral("%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
        for (int n : clips)
            names << below + QStringLiteral("MP4/") + stem + QStringLiteral("%1.mp4").arg(n, 4, 10, QLatin1Char('0'));
        // Sorted like the result of paths(), since the lists are compared element by element.
        names.sort();
        return names;
    };
    struct Case
    {
        const char *input;
        // Returns nothing because some changes use ASSERT macros, which need a void function.
        std::function<void()> change;
        QStringList expected;
    };
    // The order carries the numbers. The earlier copies hold 0001 and 0002 under "Shoot_A_", so
    // the second case starts at 3 and its clips end at 10. The next template writes "Shoot-A-",
    // which nothing there uses yet, so numbering starts at 1 again.
    const QList<Case> cases{
        {"nothing yet", [] {}, names(QStringLiteral("Shoot"), QStringLiteral("Shoot_A_"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"the destination: one that holds earlier copies",
         [&] { app.model->settings().setDestinationPath(earlier.path()); },
         names(QStringLiteral("Shoot"), QStringLiteral("Shoot_A_"), {3, 4, 5, 6, 7, 8}, {9, 10})},
        {"the file template",
         [&] { app.model->settings().setFileTemplate(QStringLiteral("{project}-{camera}-{seq}")); },
         names(QStringLiteral("Shoot"), QStringLiteral("Shoot-A-"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"the project, typed",
         [&] {
             project->setFocus();
             // Puts the cursor behind the text with nothing selected, so the typed "2" turns
             // "Shoot" into "Shoot2" instead of replacing it.
             project->end(false);
             QTest::keyClicks(project, QStringLiteral("2"));
         },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-A-"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"the camera", [&] { app.model->offloadController().selectCamera(bravo.id); },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"quick dump on", [&] { app.model->settings().setQuickDump(true); },
         names(QString(), QStringLiteral("B-"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"quick dump off", [&] { app.model->settings().setQuickDump(false); },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"the date filter: days long ago",
         [&] {
             DateFilter filter = app.model->settings().dateFilter();
             filter.mode = DateFilter::Mode::custom;
             // None of the card's files are expected to fall into this range, so the plan must
             // become empty.
             filter.from = QDateTime(QDate(2020, 5, 1), QTime(0, 0));
             filter.to = QDateTime(QDate(2020, 5, 2), QTime(0, 0));
             app.model->settings().setDateFilter(filter);
         },
         {}},
        {"the date filter: any date",
         [&] {
             DateFilter filter = app.model->settings().dateFilter();
             // Only the mode changes back. The 2020 dates stay in the filter and must no longer
             // leave anything out.
             filter.mode = DateFilter::Mode::any;
             app.model->settings().setDateFilter(filter);
         },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {1, 2, 3, 4, 5, 6}, {7, 8})},
        {"the file rules: a name never copied",
         [&] {
             FileRules rules = app.model->settings().fileRules();
             // Added to the patterns already there. With one photo gone the numbers close up:
             // photos take 1 to 5 and the clips move from 7 and 8 to 6 and 7.
             rules.ignorePatterns << QStringLiteral("IMG_0005.JPG");
             app.model->settings().setFileRules(rules);
         },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {1, 2, 3, 4, 5}, {6, 7})},
        {"the categories included: photos only",
         [&] { app.model->settings().setIncludedCategories({MediaCategory::photo}); },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {1, 2, 3, 4, 5}, {})},
        {"the ledger: a photo recorded as copied by another run",
         [&] {
             const std::shared_ptr<OffloadSession> &session = app.model->cardController().session();
             ASSERT_TRUE(session);
             // A local list keeps the iterator found below valid until the entry has been filled
             // in.
             const QList<Clip> clips = session->newClips();
             const auto first = std::find_if(clips.cbegin(), clips.cend(), [](const Clip &clip) {
                 return clip.relativePath.endsWith(QStringLiteral("IMG_0001.JPG"));
             });
             ASSERT_NE(first, clips.cend());
             // The copy lies outside the destination, so it takes no name there. Of the five
             // photos left, this one drops out and the other four are numbered from 1.
             const QString copy = elsewhere.filePath(QStringLiteral("IMG_0001.jpg"));
             ASSERT_TRUE(QFile::copy(first->url, copy));
             LedgerEntry entry;
             // The key is built from the identity of the card in the session, so that the record
             // applies to this card's file.
             entry.sourceKey = first->ledgerKey(session->card().volumeIdentity());
             entry.cardName = session->card().name;
             entry.sourceRelativePath = first->relativePath;
             entry.destinationPath = copy;
             entry.size = first->size;
             entry.sha256 = QString(64, u'0');
             entry.offloadedAt = QDateTime::currentDateTimeUtc();
             app.model->ledger().add(entry, false);
         },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {1, 2, 3, 4}, {})},
        {"a file appearing at the destination under a name planned",
         [&] { ASSERT_TRUE(writeFile(earlier.filePath(QStringLiteral("Shoot2/JPG/Shoot2-B-0001.jpg")), "another's")); },
         names(QStringLiteral("Shoot2"), QStringLiteral("Shoot2-B-"), {2, 3, 4, 5}, {})},
    };

    // The one plan holds the names the copy gets; the list (or, every other input, the grid) and the layout with its
    // tree show what it planned.
    const FolderLayoutModel &layout = stage->layoutModel();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(c.input);
        // Even cases show the list and odd ones the grid. The layout is set before the change, so
        // the change reaches the view that is on screen.
        const bool grid = i % 2 == 1;
        app.model->settings().setMediaLayout(grid ? MediaLayout::grid : MediaLayout::list);
        c.change();
        // A failed ASSERT inside a change leaves only that lambda, so the test has to stop here
        // itself.
        if (testing::Test::HasFatalFailure())
            return;
        const auto shown = [&] {
            const QList<PlannedFile> &planned = planner.plan();
            // The tree's root is the last part of the destination path, or empty when no
            // destination is set.
            const QString root = QFileInfo(app.model->settings().destinationPath().value_or(QString())).fileName();
            return mediaShown(*media, grid) == (grid ? fileNames(planned) : paths(planned))
                   && paths(layout.plan()) == paths(planned) && layout.tree() == FolderTree::build(root, planned);
        };
        // The views may catch up later, so this polls until everything agrees in the same pass.
        // Comparing with the written-out names as well keeps the planner and the copy from
        // agreeing on a wrong result.
        const bool followed = waitUntil(
            [&] {
                return copyNames(*app.model) == c.expected && paths(planner.plan()) == c.expected
                       && listNames(list) == c.expected && shown();
            });
        // Not fatal, so the later cases still run. Each stage is printed separately to show which
        // one fell behind.
        EXPECT_TRUE(followed) << "copy: " << copyNames(*app.model).join(u' ').toStdString()
                              << "\nplanned: " << paths(planner.plan()).join(u' ').toStdString()
                              << "\nlist: " << listNames(list).join(u' ').toStdString()
                              << "\nmedia shown: " << mediaShown(*media, grid).join(u' ').toStdString()
                              << "\nlayout: " << paths(layout.plan()).join(u' ').toStdString();
    }
    app.model->settings().setMediaLayout(MediaLayout::list);

    // A copy started now gets the names shown.
    const QStringList shown = listNames(list);
    // The shown names were taken before the click, since the copy itself can change what the list
    // holds. If the click fails, the reason blocking the copy is printed.
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    ASSERT_TRUE(app.waitForCompletion(HangLimit::copyMsecs));
    QStringList recorded;
    for (const LedgerEntry &entry : app.model->ledger().entries()) {
        // The record made in the ledger case points to another folder and is left out here. The
        // rest become relative to the destination, the form the planned paths have.
        if (entry.destinationPath.startsWith(earlier.path()))
            recorded << QDir(earlier.path()).relativeFilePath(entry.destinationPath);
    }
    recorded.sort();
    // By now 0001 is taken at the destination, so the four photos should be recorded as
    // "Shoot2/JPG/Shoot2-B-0002.jpg" to "Shoot2-B-0005.jpg".
    EXPECT_EQ(recorded, shown);
}
