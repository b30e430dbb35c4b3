// A desktop without a mail program or a file manager, met through the application as the executable assembles it:
// "Report a Bug…" and "Show in Files" say what happened and where the report or the copies are, and the path can be
// copied.
#include "CardApp.h"
#include "app/support/BugReporter.h"
#include "orvel/AppDelegate.h"
#include "orvel/EntryFixture.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/OpeningNotice.h"
#include "ui/shell/PathNotice.h"
#include "volumes/PrivateSessionBus.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// A desktop helper (xdg-email, xdg-open) that finds nothing to hand over to, as xdg-utils does on a machine without
// a mail program or a file manager: it exits with 3.
QString failingHelper(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\nexit 3\n") < 0)
        return {};
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The notice's path, its last paragraph.
QString noticePath(const QMessageBox *box)
{
    return box->informativeText().section(QStringLiteral("\n\n"), -1);
}

void expectCopyPathCopies(QMessageBox *box, const QString &path)
{
    auto *copy = box->findChild<QPushButton *>(QString::fromLatin1(PathNotice::copyButtonName));
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), path);
}

bool busyPointer()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// The event-loop turn in which the desktop's opener (a program named `opener`, started by the application) finished,
// and the one in which `told` first held. Each turn waits for events; a steady tick keeps the turns coming.
struct Turns
{
    std::optional<int> openerFinished;
    std::optional<int> told;
};

Turns countTurns(const QString &opener, const std::function<bool()> &told, int maxTurns = 2000)
{
    Turns turns;
    QTimer tick;
    tick.start(20);
    QSet<QProcess *> seen;
    for (int turn = 0; turn < maxTurns && !turns.told; ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // A process started in this turn cannot have been seen to end in it.
        for (QProcess *process : QCoreApplication::instance()->findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
            if (seen.contains(process) || QFileInfo(process->program()).fileName() != opener)
                continue;
            seen.insert(process);
            QObject::connect(process, &QProcess::finished, &tick, [&turns, &turn] {
                if (!turns.openerFinished)
                    turns.openerFinished = turn;
            });
        }
        if (told())
            turns.told = turn;
    }
    return turns;
}

// The PATH of the process with `folder` in front, put back at the end.
struct PathInFront
{
    QByteArray outer = qgetenv("PATH");
    explicit PathInFront(const QString &folder) { qputenv("PATH", QFile::encodeName(folder) + ':' + outer); }
    ~PathInFront() { qputenv("PATH", outer); }
};

} // namespace

TEST(DesktopMissing, ABugReportWithoutAMailProgramSaysWhereTheReportIs)
{
    QTemporaryDir helpers;
    EntryRig entry;
    MainWindow window;
    AppDelegate::Options options{false, [] { return true; }, entry.defaults.get(), QStringLiteral("0.1.0")};
    options.mailProgram = failingHelper(helpers, QStringLiteral("xdg-email"));
    ASSERT_FALSE(options.mailProgram.isEmpty());
    QList<QUrl> opened;
    options.openUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    AppDelegate delegate(*entry.model, window, std::move(options));
    delegate.launch();
    window.findChild<QAction *>(QStringLiteral("reportBug"))->trigger();
    // At once, before the report is gathered or the mail program asked: something is being opened.
    EXPECT_TRUE(busyPointer());
    ASSERT_NE(delegate.reportOpening(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return delegate.reportNotSent() != nullptr; }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QMessageBox *notice = delegate.reportNotSent();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), PathNotice::reportNotSentTitle());
    EXPECT_TRUE(opened.isEmpty()) << "no mail link goes to a desktop that has just said it has no mail program";
    const QString folder = noticePath(notice);
    EXPECT_TRUE(QFileInfo(folder).isAbsolute()) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Orvel log.txt"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(BugReporter::messageFileName)));
    EXPECT_TRUE(notice->informativeText().contains(QStringLiteral("support@orvel.app")));
    expectCopyPathCopies(notice, folder);
}

TEST(DesktopMissing, ShowInFilesWithoutAFileManagerSaysWhereTheCopiesAre)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(QStringLiteral("DCIM/IMG_0.JPG"), QByteArray(3000, 's'));
    card.write(QStringLiteral("DCIM/IMG_1.JPG"), QByteArray(3001, 's'));
    QTemporaryDir helpers;
    ASSERT_FALSE(failingHelper(helpers, QStringLiteral("xdg-open")).isEmpty());
    const PathInFront path(helpers.path());
    QTemporaryDir destination;
    ModelMountSource *mounts = nullptr;
    // A session bus with no file manager on it: the request is refused, and the opener is asked.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    RunningApp::Setup setup{handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Shown"))};
    setup.sessionBus = bus.address();
    RunningApp app(setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    mounts->mount(card.root(), QStringLiteral("SHOWN"));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = app.waitForCompletion(HangLimit::copyMsecs);
    ASSERT_TRUE(completion);
    ASSERT_TRUE(completion->showInFilesButton()->isEnabled());
    QTest::mouseClick(completion->showInFilesButton(), Qt::LeftButton);
    // At once, before the bus or the opener has answered: the file manager is being opened.
    EXPECT_TRUE(busyPointer());

    // The folder is told in the turn the opener's failure arrives, not seconds later.
    QMessageBox *notice = nullptr;
    const Turns turns = countTurns(QStringLiteral("xdg-open"), [&] {
        notice = app.window->findChild<QMessageBox *>(QStringLiteral("pathNotice"));
        return notice && notice->isVisible();
    });
    ASSERT_TRUE(turns.told) << "the folder was never told";
    ASSERT_TRUE(turns.openerFinished) << "the opener was not asked";
    EXPECT_LE(*turns.told - *turns.openerFinished, 1) << "the opener finished in turn " << *turns.openerFinished
                                                      << ", the folder was told in turn " << *turns.told;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(notice->text(), PathNotice::notShownTitle());
    EXPECT_TRUE(notice->informativeText().startsWith(QStringLiteral("The copies are in this folder:")))
        << notice->informativeText().toStdString();
    const QString folder = noticePath(notice);
    EXPECT_TRUE(folder.startsWith(destination.path())) << folder.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
    expectCopyPathCopies(notice, folder);
}
