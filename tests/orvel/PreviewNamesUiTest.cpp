// The names the window shows before the copy, planned once by the model's preview planner and shown in the media
// stage's list and the destination stage's layout, are the names the copies get when the destination already holds an
// earlier run's copies; typing the project in the window's field plans them again on a worker once typing settles.
#include "CardApp.h"
#include "app/destination/FolderTree.h"
#include "app/destination/PreviewPlanner.h"
#include "orvel/MainWindowStages.h"
#include "ui/destination/DestinationStageView.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList paths(const QList<PlannedFile> &plan)
{
    QStringList paths;
    for (const PlannedFile &file : plan)
        paths << file.relativePath();
    paths.sort();
    return paths;
}

} // namespace

TEST(PreviewNames, TheWindowShowsTheNamesTheCopiesGetWithEarlierCopiesAtTheDestination)
{
    QTemporaryDir destination;
    ASSERT_TRUE(QDir(destination.path()).mkpath(QStringLiteral("Shoot/JPG")));
    for (const char *earlier : {"Shoot/JPG/Shoot_0001.jpg", "Shoot/JPG/Shoot_0002.jpg"}) {
        QFile file(destination.filePath(QString::fromLatin1(earlier)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier run's copy");
    }
    CardApp app([&](AppModel &model) {
        model.settings().setLastProject(QStringLiteral("Shoo"));
        model.settings().setDestinationPath(destination.path());
        model.settings().setEjectAfterOffload(false);
        model.settings().setFolderTemplate(QStringLiteral("{project}"));
        model.settings().setFileTemplate(QStringLiteral("{project}_{seq}"));
    });
    if (!app.isValid())
        GTEST_SKIP() << "cards are folders under /media, which needs root";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window));
    ASSERT_TRUE(app.insertCard());
    auto *project = app.window->findChild<QLineEdit *>(QStringLiteral("projectField"));
    auto *stage = app.window->findChild<DestinationStageView *>(QStringLiteral("destinationStage"));
    ASSERT_TRUE(project);
    ASSERT_TRUE(stage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->isEnabled(); }));

    project->setFocus();
    project->end(false);
    QTest::keyClicks(project, QStringLiteral("t"));
    const QStringList expected{QStringLiteral("Shoot/JPG/Shoot_0003.jpg"), QStringLiteral("Shoot/JPG/Shoot_0004.jpg"),
                               QStringLiteral("Shoot/JPG/Shoot_0005.jpg"), QStringLiteral("Shoot/JPG/Shoot_0006.jpg"),
                               QStringLiteral("Shoot/JPG/Shoot_0007.jpg"), QStringLiteral("Shoot/JPG/Shoot_0008.jpg")};
    const PreviewPlanner &planner = app.model->previewPlanner();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return paths(planner.plan()) == expected && paths(app.stages->mediaStage().plan()) == expected;
    })) << paths(planner.plan()).join(u' ').toStdString() << " | "
        << paths(app.stages->mediaStage().plan()).join(u' ').toStdString();

    // The layout shows the tree of that plan, made on the worker with it and named after the destination: the tree
    // and the example file are the ones the plan makes.
    const FolderLayoutModel &layout = stage->layoutModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paths(layout.plan()) == expected; }));
    EXPECT_EQ(layout.tree(), FolderTree::build(QFileInfo(destination.path()).fileName(), planner.plan()));
    EXPECT_EQ(layout.example(), FolderTree::example(planner.plan()));
    ASSERT_TRUE(layout.example());
    EXPECT_EQ(layout.example()->fileName, QStringLiteral("Shoot_0003.jpg"));

    ASSERT_TRUE(app.clickOffload(20000))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    ASSERT_TRUE(app.waitForCompletion(60000));
    QStringList recorded;
    for (const LedgerEntry &entry : app.model->ledger().entries())
        recorded << QDir(destination.path()).relativeFilePath(entry.destinationPath);
    recorded.sort();
    EXPECT_EQ(recorded, expected);
}
