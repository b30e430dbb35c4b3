// The names the window shows before the copy, planned once by the model's preview planner and shown in the media
// stage's list and the destination stage's layout, are the names the copies get when the destination already holds an
// earlier run's copies; typing the project in the window's field plans them again on a worker once typing settles.
#include "CardApp.h"
#include "app/destination/FolderTree.h"
#include "app/destination/PreviewPlanner.h"
#include "orvel/MainWindowStages.h"
#include "ui/destination/DestinationStageView.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/FolderLayoutView.h"
#include "ui/main/MainWindow.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDeadlineTimer>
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

// What the layout panel shows now: every row's title and the words of its template pieces; nothing while it is hidden.
QStringList layoutWords(const DestinationStageView &stage)
{
    QStringList words;
    if (!stage.layoutView()->isVisible())
        return words;
    FolderLayoutModel &layout = stage.layoutModel();
    const TreeRowFacts facts = layout.rowFacts();
    for (const TreeRow &row : layout.rows()) {
        const TreeRowContent content = facts.content(row);
        words << content.title;
        for (const TreeSegment &segment : content.segments)
            words << segment.text;
    }
    return words;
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    ASSERT_TRUE(app.insertCard());
    auto *project = app.window->findChild<QLineEdit *>(QStringLiteral("projectField"));
    auto *stage = app.window->findChild<DestinationStageView *>(QStringLiteral("destinationStage"));
    ASSERT_TRUE(project);
    ASSERT_TRUE(stage);
    ASSERT_TRUE(waitUntil([&] { return project->isEnabled(); }));

    project->setFocus();
    project->end(false);
    QTest::keyClicks(project, QStringLiteral("t"));
    const QStringList expected{QStringLiteral("Shoot/JPG/Shoot_0003.jpg"), QStringLiteral("Shoot/JPG/Shoot_0004.jpg"),
                               QStringLiteral("Shoot/JPG/Shoot_0005.jpg"), QStringLiteral("Shoot/JPG/Shoot_0006.jpg"),
                               QStringLiteral("Shoot/JPG/Shoot_0007.jpg"), QStringLiteral("Shoot/JPG/Shoot_0008.jpg")};
    const PreviewPlanner &planner = app.model->previewPlanner();
    ASSERT_TRUE(waitUntil([&] {
        return paths(planner.plan()) == expected && paths(app.stages->mediaStage().plan()) == expected;
    })) << paths(planner.plan()).join(u' ').toStdString() << " | "
        << paths(app.stages->mediaStage().plan()).join(u' ').toStdString();

    // The layout shows the tree of that plan, made on the worker with it and named after the destination: the tree
    // and the example file are the ones the plan makes.
    const FolderLayoutModel &layout = stage->layoutModel();
    ASSERT_TRUE(waitUntil([&] { return paths(layout.plan()) == expected; }));
    EXPECT_EQ(layout.tree(), FolderTree::build(QFileInfo(destination.path()).fileName(), planner.plan()));
    EXPECT_EQ(layout.example(), FolderTree::example(planner.plan()));
    ASSERT_TRUE(layout.example());
    EXPECT_EQ(layout.example()->fileName, QStringLiteral("Shoot_0003.jpg"));

    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    ASSERT_TRUE(app.waitForCompletion(HangLimit::copyMsecs));
    QStringList recorded;
    for (const LedgerEntry &entry : app.model->ledger().entries())
        recorded << QDir(destination.path()).relativeFilePath(entry.destinationPath);
    recorded.sort();
    EXPECT_EQ(recorded, expected);
}

// A card switch shows the new card's names from the first frame the layout shows anything: never the card left's
// folders on their way out, never the template's own words ("Card", "Project") in place of a card's names. Followed
// turn by turn of the loop, from one card to the other and back.
TEST(PreviewNames, ACardSwitchShowsNeitherTheCardLeftsFoldersNorTheTemplatesWords)
{
    QTemporaryDir destination;
    struct Cards
    {
        CardFolder first;
        CardFolder second;
        ModelMountSource *mounts = nullptr;
    };
    struct SwitchApp : Cards, RunningApp
    {
        explicit SwitchApp(const QString &destination)
            : RunningApp(RunningApp::Setup{
                  .parts = [this](AppModel::Parts &parts, const QString &folder) {
                      handMountedCards(mounts)(parts, folder);
                      parts.durationReader = std::make_shared<GatedReader>();
                  },
                  .settings = [destination](AppModel &model) {
                      quietRunInto(destination, QStringLiteral("Coast"))(model);
                      model.settings().setFolderTemplate(QStringLiteral("{card}/{project}"));
                      model.settings().setFileTemplate(QStringLiteral("{project}_{seq}"));
                  },
                  .motion = true})
        {
        }
    } app(destination.path());
    ORVEL_REQUIRE_CARD_FOLDERS(app.first);
    ASSERT_TRUE(app.second.isValid());
    app.first.write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(2048, 'a'));
    app.second.write(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"), QByteArray(2048, 'b'));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    auto *stage = app.window->findChild<DestinationStageView *>(QStringLiteral("destinationStage"));
    ASSERT_TRUE(stage);
    app.mounts->mount(app.first.root(), QStringLiteral("A001"));
    ASSERT_TRUE(app.showsScannedCard(app.first.root(), HangLimit::msecs));
    const auto shows = [&](const QString &card) {
        const QStringList words = layoutWords(*stage);
        return words.contains(card) && words.contains(QStringLiteral("Coast"));
    };
    ASSERT_TRUE(waitUntil(
        [&] { return shows(QStringLiteral("A001")); })) << layoutWords(*stage).join(u' ').toStdString();

    struct Switch
    {
        QString to;
        QString left;
    };
    for (const Switch &step : {Switch{QStringLiteral("B001"), QStringLiteral("A001")},
                               Switch{QStringLiteral("A001"), QStringLiteral("B001")}}) {
        SCOPED_TRACE(step.to.toStdString());
        // The other card arrives and is selected as it comes; then the first is selected again by hand.
        if (step.to == u"B001") {
            app.mounts->mount(app.second.root(), QStringLiteral("B001"));
        } else {
            const QList<CardVolume> cards = app.model->watcher().cards();
            const auto first = std::find_if(cards.cbegin(), cards.cend(),
                                            [&](const CardVolume &card) { return card.url == app.first.root(); });
            ASSERT_NE(first, cards.cend());
            app.model->cardController().select(*first, false);
        }
        QDeadlineTimer deadline(HangLimit::msecs);
        int turns = 0;
        while (!shows(step.to)) {
            ASSERT_FALSE(deadline.hasExpired()) << "the layout never showed " << step.to.toStdString() << " after "
                                                << turns << " turns: " << layoutWords(*stage).join(u' ').toStdString();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            ++turns;
            const QStringList words = layoutWords(*stage);
            for (const QString &word : {step.left, QStringLiteral("Card"), QStringLiteral("Project")})
                ASSERT_FALSE(words.contains(word)) << "turn " << turns << ": " << words.join(u' ').toStdString();
        }
    }
}
