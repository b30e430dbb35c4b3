// The recent offloads as the executable assembles them under the toolbar's button: they follow the application's
// ledger, and "Forget" on a row removes its entry from that ledger.
#include "RunningApp.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecentOffloadsView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

TEST(RecentOffloadsWindow, ARowForgottenInThePopupLeavesTheApplicationsLedger)
{
    RunningApp app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window));
    Ledger &ledger = app.model->ledger();
    const auto entry = [&](const QString &name) {
        return LedgerEntry{QStringLiteral("VOL-1|DCIM/") + name + QStringLiteral("|2000|0"),
                           QStringLiteral("A001"),
                           QStringLiteral("DCIM/") + name,
                           app.folder.filePath(QStringLiteral("Footage/") + name),
                           2000,
                           QString(64, u'a'),
                           QDateTime::currentDateTime()};
    };
    ledger.add(entry(QStringLiteral("KEEP.JPG")), false);
    ledger.add(entry(QStringLiteral("GONE.JPG")), false);

    app.window->toolbar()->recentAction()->trigger();
    auto *view = app.window->findChild<RecentOffloadsView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible() && view->rows().size() == 2; }, 5000));

    RecentRow *gone = nullptr;
    for (RecentRow *row : view->rows()) {
        if (row->fileName() == QStringLiteral("GONE.JPG"))
            gone = row;
    }
    ASSERT_TRUE(gone);
    const QList<QAction *> actions = gone->menuActions(view);
    ASSERT_EQ(actions.size(), 3);
    QAction *forget = actions.last();
    ASSERT_EQ(forget->text(), QStringLiteral("Forget"));
    ASSERT_TRUE(forget->isEnabled()) << "no offload runs";
    forget->trigger();

    ASSERT_EQ(ledger.count(), 1);
    EXPECT_EQ(ledger.entries().first().sourceRelativePath, QStringLiteral("DCIM/KEEP.JPG"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->rows().size() == 1; }, 5000));
}
