/*
 * Drives the recent offloads list against a real ledger stored in a temporary folder. Each test
 * builds a rig that wires ledger, callbacks and view together, fills the ledger with numbered
 * entries, then reads the view's rows and texts back. The callbacks record what a row asks for,
 * and forgetting also changes the ledger, so that path runs from menu action to ledger and back to
 * the list. A view that isn't showing needs reload() or show() before its rows are checked; a
 * visible one follows the ledger once the event loop turns.
 */
#include "ui/main/RecentOffloadsView.h"

#include "scanning/Ledger.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/SymbolLabel.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the same entry for the same arguments, so tests can compare a row with a fresh call
// instead of keeping the original. A higher i is newer: entry 51 is stamped 15:07:51 UTC, one
// second after entry 50.
LedgerEntry entryOf(int i, const QString &card = QStringLiteral("EOS_DIGITAL"), qint64 size = 1'500'000)
{
    LedgerEntry entry;
    entry.sourceKey = card + QStringLiteral("|DCIM/IMG_%1.JPG|%2|1700000000").arg(i).arg(size);
    entry.cardName = card;
    entry.sourceRelativePath = QStringLiteral("DCIM/IMG_%1.JPG").arg(i);
    entry.destinationPath = QStringLiteral("/dest/Shoot/JPG/IMG_%1.JPG").arg(i);
    entry.size = size;
    entry.sha256 = QString(64, u'a');
    entry.offloadedAt = QDateTime(QDate(2026, 3, 5), QTime(15, 7), QTimeZone::utc()).addSecs(i);
    return entry;
}

// Members are destroyed in reverse order, so the view goes first, while the ledger, lists and busy
// flag that it or its callbacks refer to still exist. The folder goes last, after the ledger whose
// file it holds.
struct RecentRig
{
    QTemporaryDir folder;
    std::unique_ptr<Ledger> ledger;
    QList<LedgerEntry> forgotten;
    QList<LedgerEntry> revealed;
    bool busy = false;
    std::unique_ptr<RecentOffloadsView> view;

    explicit RecentRig(const QByteArray &ledgerFile = {})
    {
        const QString path = folder.filePath(QStringLiteral("ledger.json"));
        // With no content given, no file is created and the ledger starts from a missing one.
        // Otherwise the file is closed at the end of this block, so its bytes are on disk before
        // the ledger is constructed.
        if (!ledgerFile.isEmpty()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ledgerFile);
        }
        ledger = std::make_unique<Ledger>(path);
        RecentRow::Actions actions;
        actions.forget = [this](const LedgerEntry &entry) {
            // The entry is copied into the list before the ledger changes, so the record doesn't
            // depend on what the removal does.
            forgotten.append(entry);
            ledger->forget(entry);
        };
        actions.reveal = [this](const LedgerEntry &entry) { revealed.append(entry); };
        actions.isBusy = [this] { return busy; };
        view = std::make_unique<RecentOffloadsView>(*ledger, actions);
    }
};

} // namespace

TEST(RecentOffloads, AnEmptyLedgerShowsNoOffloadsYet)
{
    RecentRig rig;
    EXPECT_EQ(rig.view->size(), QSize(440, 480));
    EXPECT_EQ(rig.view->totalText(), QStringLiteral("0 total"));
    EXPECT_TRUE(rig.view->isEmptyStateShown());
    EXPECT_TRUE(rig.view->rows().isEmpty());
    auto *title = rig.view->findChild<QLabel *>(QStringLiteral("emptyTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("No Offloads Yet"));
    // isHidden() reports the widget's own state; isVisible() would be false here anyway, because
    // the view was never shown.
    EXPECT_TRUE(rig.view->errorLine()->isHidden());
}

TEST(RecentOffloads, TheFiftyNewestNewestFirstWithTheTotalOfAll)
{
    RecentRig rig;
    // One entry more than the list holds: 51 down to 2 make the 50 rows, entry 1 drops out, and
    // the total still counts it.
    for (int i = 1; i <= 51; ++i)
        rig.ledger->add(entryOf(i), true);
    rig.view->reload();
    EXPECT_EQ(rig.view->totalText(), QStringLiteral("51 total"));
    EXPECT_FALSE(rig.view->isEmptyStateShown());
    const QList<RecentRow *> rows = rig.view->rows();
    ASSERT_EQ(rows.size(), 50);
    EXPECT_EQ(rows.first()->entry(), entryOf(51));
    EXPECT_EQ(rows.last()->entry(), entryOf(2));
    EXPECT_EQ(rows.first()->fileName(), QStringLiteral("IMG_51.JPG"));
    EXPECT_EQ(rows.first()->cardLine(), QStringLiteral("EOS_DIGITAL · DCIM/IMG_51.JPG"));
    // Sizes use decimal units: 1,500,000 bytes reads 1.5 MB, where steps of 1024 would give about
    // 1.4.
    EXPECT_EQ(rows.first()->sizeText(), QStringLiteral("1.5 MB"));
    EXPECT_EQ(rows.first()->revealButton()->accessibleName(), QStringLiteral("Show IMG_51.JPG in Files"));
    EXPECT_EQ(rows.first()->revealButton()->toolTip(), QStringLiteral("Show in Files"));
}

TEST(RecentOffloads, RowTextsSymbolsAndDates)
{
    EXPECT_EQ(RecentRow::categorySymbol(MediaCategory::video), QStringLiteral("film"));
    EXPECT_EQ(RecentRow::categorySymbol(MediaCategory::photo), QStringLiteral("photo"));
    EXPECT_EQ(RecentRow::categorySymbol(MediaCategory::audio), QStringLiteral("waveform"));
    EXPECT_EQ(RecentRow::categorySymbol(MediaCategory::other), QStringLiteral("doc"));
    // Local time, unlike the UTC stamps in entryOf, so the expected hour doesn't depend on the
    // machine's time zone.
    const QDateTime when(QDate(2026, 3, 5), QTime(15, 7, 42));
    const QString english = RecentRow::formatDate(when, QLocale(QLocale::English, QLocale::UnitedStates));
    // Start and end are checked apart because the space before PM can be a different character
    // depending on the locale data.
    EXPECT_TRUE(english.startsWith(QStringLiteral("Mar 5, 3:07"))) << english.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("PM"))) << english.toStdString();
    EXPECT_FALSE(RecentRow::formatDate(when, QLocale(QLocale::German)).contains(QStringLiteral("2026")));
}

TEST(RecentOffloads, AHiddenListCatchesUpWithTheLedgerWhenItShows)
{
    RecentRig rig;
    rig.ledger->add(entryOf(1), true);
    rig.view->show();
    ASSERT_EQ(rig.view->rows().size(), 1);
    rig.view->hide();
    for (int i = 2; i <= 60; ++i)
        rig.ledger->add(entryOf(i), true);
    QCoreApplication::processEvents(); // a shown list would rebuild on this turn of the loop
    EXPECT_EQ(rig.view->rows().size(), 1) << "rebuilt while nobody could see it";
    rig.view->show();
    // No event loop turn separates show() from this check, so the list has to catch up during
    // show() itself.
    ASSERT_EQ(rig.view->rows().size(), RecentOffloadsView::shownEntries);
    EXPECT_EQ(rig.view->rows().first()->entry(), entryOf(60));
    EXPECT_EQ(rig.view->totalText(), QStringLiteral("60 total"));
}

TEST(RecentOffloads, ForgettingTheOnlyEntryEmptiesTheListAndWaitsWhileAnOffloadRuns)
{
    RecentRig rig;
    // The card name looks like markup, and the card line is expected to keep its tags as literal
    // characters.
    rig.ledger->add(entryOf(7, QStringLiteral("<b>CARD</b>")), true);
    rig.view->show();
    ASSERT_EQ(rig.view->rows().size(), 1);
    RecentRow *row = rig.view->rows().first();
    EXPECT_EQ(row->findChild<ElidedLabel *>(QStringLiteral("cardLine"))->text(),
              QStringLiteral("<b>CARD</b> · DCIM/IMG_7.JPG"));

    rig.busy = true;
    QObject owner;
    QList<QAction *> actions = row->menuActions(&owner);
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show in Files"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Forget"));
    EXPECT_EQ(actions[2]->toolTip(), RecentRow::forgetHelp());
    EXPECT_FALSE(actions[2]->isEnabled());
    // Revealing stays available during an offload; only forgetting is held back.
    actions[0]->trigger();
    EXPECT_EQ(rig.revealed.size(), 1);

    rig.busy = false;
    // The menu is built again after busy changes, so the test doesn't expect actions made earlier
    // to update themselves. The new one must be enabled, as trigger() does nothing on a disabled
    // action.
    actions = row->menuActions(&owner);
    EXPECT_TRUE(actions[2]->isEnabled());
    actions[2]->trigger();
    ASSERT_EQ(rig.forgotten.size(), 1);
    EXPECT_EQ(rig.forgotten.first(), entryOf(7, QStringLiteral("<b>CARD</b>")));
    // The list follows the ledger on the next turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return rig.view->isEmptyStateShown(); }));
    EXPECT_EQ(rig.view->totalText(), QStringLiteral("0 total"));
}

TEST(RecentOffloads, ALedgerErrorShowsBetweenTheHeaderAndTheList)
{
    // An unreadable ledger is set aside, and says so until a save succeeds.
    RecentRig rig("this is not JSON");
    rig.view->reload();
    // Stops here on an empty error, since the text comparison below would otherwise pass with two
    // empty strings.
    ASSERT_FALSE(rig.ledger->lastError().isEmpty());
    EXPECT_FALSE(rig.view->errorLine()->isHidden());
    EXPECT_EQ(rig.view->errorLine()->text(), rig.ledger->lastError());
    EXPECT_EQ(rig.view->errorLine()->label()->textFormat(), Qt::PlainText);
    auto *column = qobject_cast<QVBoxLayout *>(rig.view->layout());
    ASSERT_NE(column, nullptr);
    auto *stack = rig.view->findChild<QStackedWidget *>();
    ASSERT_NE(stack, nullptr);
    EXPECT_LT(column->indexOf(rig.view->errorLine()), column->indexOf(stack));
    // Also proves the line is in the layout at all: indexOf() gives -1 for a missing widget, which
    // would satisfy the less-than check above.
    EXPECT_EQ(column->indexOf(rig.view->errorLine()), 2); // after the header and the divider
}
