#include "app/FakeMediaHost.h"
#include "support/HangLimit.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

// The one plan of the names shown, planned in the model's background work for the card on screen: a plan asked for
// before another request or another card is never shown, the plan held goes the moment another card is selected, and
// a quit waits for the plan being made and applies nothing. The workers are held busy while the requests are made,
// so that the superseded plans are still waiting when the newer request comes.
namespace {

struct Planning
{
    QTemporaryDir destination;
    FakeMediaHost host;
    PreviewPlanner &planner = host.planner;
    QSemaphore gate;
    // Every plan shown, in order.
    QList<std::shared_ptr<const PreviewPlan>> shown;

    Planning()
    {
        host.appSettings.setDestinationPath(destination.path());
        host.appSettings.setFolderTemplate(u"{project}"_s);
        host.appSettings.setFileTemplate(u"{project}_{seq}"_s);
        QObject::connect(&planner, &PreviewPlanner::planChanged, &host, [this] { shown.append(planner.preview()); });
    }

    std::shared_ptr<OffloadSession> open(const QString &name, const QStringList &files)
    {
        CardInventory inventory;
        int minute = 0;
        for (const QString &file : files)
            inventory.newClips.append(clip(u"DCIM/"_s + file, 1000, 1, minute++));
        return host.open(TestCard::card(name), inventory, {}, name);
    }

    // Both of the work's threads wait until release().
    void holdWorkers()
    {
        for (int i = 0; i < 2; ++i)
            host.work.run(&host, [this] { gate.acquire(); return 0; }, [](int) {});
    }
    void release() { gate.release(2); }

    QStringList names() const
    {
        QStringList names;
        for (const PlannedFile &file : planner.plan())
            names << file.relativePath();
        return names;
    }
};

} // namespace

TEST(PreviewPlanner, ShowsOnlyTheNewestRequestOfTheCardOnScreen)
{
    struct Case
    {
        const char *what;
        // Made while the plan asked for first still waits for a worker.
        std::function<void(Planning &)> newer;
        QStringList names; // what is shown in the end
    };
    const QList<Case> cases{
        {"another template asked for", [](Planning &p) { p.host.appSettings.setFileTemplate(u"{project}-{seq}"_s); },
         {u"ALPHA/JPG/ALPHA-0001.jpg"_s, u"ALPHA/JPG/ALPHA-0002.jpg"_s}},
        {"another card selected", [](Planning &p) { p.open(u"BRAVO"_s, {u"C.JPG"_s}); },
         {u"BRAVO/JPG/0001_BRAVO.jpg"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Planning p;
        const std::shared_ptr<OffloadSession> alpha = p.open(u"ALPHA"_s, {u"A.JPG"_s, u"B.JPG"_s});
        p.planner.flush();
        ASSERT_EQ(p.names(), (QStringList{u"ALPHA/JPG/ALPHA_0001.jpg"_s, u"ALPHA/JPG/ALPHA_0002.jpg"_s}));
        ASSERT_TRUE(p.planner.preview()->isFor(alpha));

        p.holdWorkers();
        p.host.appSettings.setFileTemplate(u"{seq}_{project}"_s);
        QCoreApplication::processEvents();
        ASSERT_TRUE(p.planner.isPending());
        p.shown.clear();
        c.newer(p);
        // Another card never shows the one before's names, not even until its own are planned.
        if (p.host.current != alpha) {
            EXPECT_TRUE(p.planner.plan().isEmpty());
        }
        QCoreApplication::processEvents();
        p.release();
        ASSERT_TRUE(waitUntil([&] { return !p.planner.isPending(); }));

        EXPECT_EQ(p.names(), c.names);
        EXPECT_TRUE(p.planner.preview()->isFor(p.host.current));
        for (const std::shared_ptr<const PreviewPlan> &plan : std::as_const(p.shown))
            EXPECT_TRUE(plan->files.isEmpty() || plan == p.planner.preview())
                << "a superseded plan was shown: " << plan->files.first().relativePath().toStdString();
    }
}

TEST(PreviewPlanner, AQuitWaitsForThePlanBeingMadeAndAppliesNothing)
{
    Planning p;
    p.open(u"ALPHA"_s, {u"A.JPG"_s, u"B.JPG"_s});
    p.planner.flush();
    const std::shared_ptr<const PreviewPlan> before = p.planner.preview();
    ASSERT_FALSE(before->files.isEmpty());

    // The next plan is held on its worker in the middle of being made, not merely queued behind other work: until the
    // quit has begun (the stop request that opens its wait), then a fifth of a second more, in which a quit that did
    // not wait for the plan would end. A quit that waits never ends in it, however slow the machine.
    QSemaphore making, quitBegun, quitEnded, checked;
    std::atomic_bool quitNeverBegan = false, endedWhileHeld = false, made = false;
    p.host.planMaker = [&](const PreviewPlanRequest &request) {
        making.release();
        quitNeverBegan = !quitBegun.tryAcquire(1, 10000);
        endedWhileHeld = quitEnded.tryAcquire(1, 200);
        checked.release();
        QList<PlannedFile> files = request.plan();
        made = true;
        return files;
    };
    p.host.appSettings.setFileTemplate(u"{project}-{seq}"_s);
    ASSERT_TRUE(waitUntil([&] { return making.tryAcquire(); }));
    const int started = p.planner.started();
    ASSERT_TRUE(p.planner.isPending());
    p.shown.clear();
    {
        const std::stop_callback onQuit(p.host.work.stopToken(), [&] { quitBegun.release(); });
        p.host.work.close();
        EXPECT_TRUE(p.host.work.finish(QDeadlineTimer(HangLimit::msecs)));
        quitEnded.release();
    }
    ASSERT_TRUE(checked.tryAcquire(1, 10000)) << "the held plan never looked for the quit's end";
    EXPECT_FALSE(quitNeverBegan) << "the quit never asked the plan being made to stop";
    EXPECT_FALSE(endedWhileHeld) << "the quit ended while the plan was still being made";
    EXPECT_TRUE(made) << "the quit ended before the plan being made";
    ASSERT_TRUE(waitUntil([&] { return !p.planner.isPending(); }));
    EXPECT_EQ(p.planner.preview(), before);
    EXPECT_TRUE(p.shown.isEmpty());

    // After the quit nothing more is planned.
    p.host.appSettings.setFileTemplate(u"{project}~{seq}"_s);
    p.planner.flush();
    EXPECT_EQ(p.planner.started(), started);
    EXPECT_EQ(p.planner.preview(), before);
}
