// A desktop without a mail program or a file manager, met through the application as the executable assembles it:
// "Report a Bug…" and "Show in Files" say what happened and where the report or the copies are, and the path can be
// copied.
#include "CardApp.h"
#include "app/support/BugReporter.h"
#include "orvel/AppDelegate.h"
#include "orvel/EntryFixture.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/PathNotice.h"
#include "volumes/VolumeWatcher.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.reportNotSent() != nullptr; }, 10000));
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
    // No session bus answers in the running application: no file manager takes the request.
    RunningApp app({handMountedCards(mounts), quietRunInto(destination.path(), QStringLiteral("Shown"))});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window));
    mounts->mount(card.root(), QStringLiteral("SHOWN"));
    ASSERT_TRUE(app.clickOffload(10000)) << app.model->offloadBlocker().value_or(QString()).toStdString();
    CompletionRow *completion = app.waitForCompletion(30000);
    ASSERT_TRUE(completion);
    ASSERT_TRUE(completion->showInFilesButton()->isEnabled());
    QTest::mouseClick(completion->showInFilesButton(), Qt::LeftButton);

    QMessageBox *notice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            notice = app.window->findChild<QMessageBox *>(QStringLiteral("pathNotice"));
            return notice && notice->isVisible();
        },
        10000));
    EXPECT_EQ(notice->text(), PathNotice::notShownTitle());
    EXPECT_TRUE(notice->informativeText().startsWith(QStringLiteral("The copies are in this folder:")))
        << notice->informativeText().toStdString();
    const QString folder = noticePath(notice);
    EXPECT_TRUE(folder.startsWith(destination.path())) << folder.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
    expectCopyPathCopies(notice, folder);
}
