// The recent offloads as the executable assembles them under the toolbar's button: they follow the application's
// ledger, "Forget" on a row removes its entry from that ledger, and a row's symbols are drawn in the appearance the
// window is switched to while they are open.
#include "Contrast.h"
#include "Painted.h"
#include "RunningApp.h"
#include "stores/AppSettings.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecentOffloadsView.h"
#include "ui/main/RecentRow.h"
#include "ui/main/SymbolIcon.h"
#include "ui/theme/SystemColors.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QTest>
#include <QToolButton>

TEST(RecentOffloadsWindow, ARowForgottenInThePopupLeavesTheApplicationsLedger)
{
    RunningApp app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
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
    ASSERT_TRUE(waitUntil([&] { return view->isVisible() && view->rows().size() == 2; }));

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
    EXPECT_TRUE(waitUntil([&] { return view->rows().size() == 1; }));
}

// A photo's and a clip's rows, open under the toolbar's button while the appearance is switched live from light to
// dark and back: the same rows draw their kind symbol in the secondary ink of the appearance switched to, and their
// "Show in Files" symbol stands out from the row behind it.
TEST(RecentOffloadsWindow, ARowsSymbolsAreDrawnInTheAppearanceSwitchedTo)
{
    RunningApp app({{}, [](AppModel &model) { model.settings().setAppearance(AppAppearance::light); }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    for (const QString &name : {QStringLiteral("IMG_0001.JPG"), QStringLiteral("C0001.MP4")})
        app.model->ledger().add(LedgerEntry{QStringLiteral("VOL-1|DCIM/") + name + QStringLiteral("|2000|0"),
                                            QStringLiteral("A001"), QStringLiteral("DCIM/") + name,
                                            app.folder.filePath(QStringLiteral("Footage/") + name), 2000,
                                            QString(64, u'a'), QDateTime::currentDateTime()},
                                false);
    app.window->toolbar()->recentAction()->trigger();
    auto *view = app.window->findChild<RecentOffloadsView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->isVisible() && view->rows().size() == 2; }));
    QList<QPointer<RecentRow>> rows;
    for (RecentRow *row : view->rows())
        rows.append(row);

    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "switched to dark" : "switched back to light");
        app.model->settings().setAppearance(dark ? AppAppearance::dark : AppAppearance::light);
        const QImage whole = Painted::now(view);
        for (const QPointer<RecentRow> &row : std::as_const(rows)) {
            ASSERT_TRUE(row) << "the rows were built again: a row built anew says nothing of a switch";
            SCOPED_TRACE(row->fileName().toStdString());
            const QRgb behind = Contrast::background(whole, Painted::inImage(whole, row, view));
            ASSERT_EQ(QColor(behind).lightness() < 128, dark) << "the row is not in the appearance switched to";
            auto *kind = row->findChild<SymbolIcon *>();
            ASSERT_TRUE(kind);
            const QRect symbol = Painted::inImage(whole, kind, view);
            const QRgb ink = Contrast::inkColour(whole, behind, symbol);
            const QRgb secondary = Contrast::over(SystemColors::secondary(dark), behind);
            EXPECT_TRUE(Contrast::alike(ink, secondary)) << "the kind symbol is drawn in "
                                                         << QColor(ink).name().toStdString() << ", not in "
                                                         << QColor(secondary).name().toStdString();
            EXPECT_GE(Contrast::ink(whole, behind, symbol), 3.0) << "the kind symbol";
            EXPECT_GE(Contrast::ink(whole, behind, Painted::inImage(whole, row->revealButton(), view)), 3.0)
                << "the Show in Files symbol";
        }
    }
}
