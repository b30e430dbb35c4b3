// Why a card was not erased, in the window the application assembles, light and dark: its row says it in the warning
// colour at body text's contrast (4.5:1) against the row's own background, selected or not, and the sentence follows
// its own card while another card is selected, never that other card's row.
#include "CardApp.h"
#include "Contrast.h"

#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "engine/FakeDisks.h"
#include "orvel/AppDelegate.h"
#include "support/Screenshots.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/MainWindow.h"
#include "ui/main/models/CardListModel.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The symbol and the gap before the words of a status line: the words alone are measured.
constexpr int symbolAndGap = 16;

// The file at `path` changed in place, its size and time kept: every look at the destination still calls it the copy.
bool changeInPlace(const QString &path)
{
    const QDateTime kept = QFileInfo(path).lastModified();
    QFile file(path);
    // Written through before the time is set back: QFile holds a write until it is flushed, and a write after the
    // time was set would give the copy the time of the change.
    return file.open(QIODevice::ReadWrite) && file.seek(100) && file.write("x") == 1 && file.flush()
        && file.setFileTime(kept, QFileDevice::FileModificationTime);
}

// The row of the card mounted at `root`, or -1.
int rowOf(const CardListModel &rows, const QString &root)
{
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.row(row).card.url == root)
            return row;
    return -1;
}

// `text` without its spaces: lines wrapped anywhere (inside a path) and joined again compare with the sentence whole.
QString unspaced(QString text)
{
    return text.remove(u' ');
}

struct Seen
{
    QString words;   // the status line's words in the row, as laid out
    double contrast; // of those words' glyph core against the row's background, as painted
};

// The status line of the card at `root` as its row shows it now in `window`.
Seen statusOf(MainWindow *window, QListView *list, const CardListModel &rows, const QString &root)
{
    const int row = rowOf(rows, root);
    if (row < 0)
        return {};
    const QModelIndex index = rows.index(row);
    list->scrollTo(index);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    const auto *delegate = static_cast<const CardRowDelegate *>(list->itemDelegate());
    const QRect item = list->visualRect(index);
    const CardRowDelegate::Shown shown = delegate->shown(item, row);
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint offset = list->viewport()->mapTo(window, QPoint(0, 0));
    const QTransform toImage = QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio());
    const QRect ground = toImage.mapRect(CardRowDelegate::shapeRect(item).translated(offset));
    const QRect words = toImage.mapRect(shown.statusRect.adjusted(symbolAndGap, 0, 0, 0).translated(offset));
    const QRgb behind = Contrast::background(image, ground);
    return {shown.status.join(u' '),
            shown.status.isEmpty() ? 0.0 : Contrast::ratio(Contrast::core(image, behind, words), behind)};
}

} // namespace

class RefusedCard : public testing::TestWithParam<AppAppearance>
{
};

TEST_P(RefusedCard, ItsRowSaysWhyReadablySelectedOrNotAndOnlyItsOwn)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    for (int i = 1; i <= 3; ++i)
        card.write(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), QByteArray(3000 + i, char('a' + i)));
    CardFolder other;
    other.write(QStringLiteral("DCIM/IMG_9.JPG"), QByteArray(100, 'o'));
    QTemporaryDir destination;
    // The card on a reader of its own, as the erase finds it; nothing reaches the eraser here.
    auto runner = std::make_shared<FakeDiskRunner>();
    standardMachine(runner.get())->disks[1].children[0].mountPoint = card.root();
    auto eraser = std::make_shared<FakeEraser>();
    eraser->answer.mountPoint = card.root();
    ModelMountSource *mounts = nullptr;
    const AppAppearance appearance = GetParam();
    RunningApp app({[&](AppModel::Parts &parts, const QString &folder) {
                        handMountedCards(mounts)(parts, folder);
                        parts.formatter = std::make_shared<CardFormatter>(runner, eraser);
                    },
                    [&](AppModel &model) {
                        quietRunInto(destination.path(), QStringLiteral("Refused"))(model);
                        model.settings().setAppearance(appearance);
                    }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    CardStageView *stage = app.content->cardStage();
    QListView *list = stage->list();
    const CardListModel &rows = *stage->rows();

    // Offloaded, then one copy changed in place: the card reads as ready until the last look before the erase.
    mounts->mount(card.root(), QStringLiteral("REFUSED"));
    ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs))
        << app.model->offloadController().offloadBlocker().value_or(QString()).toStdString();
    QPointer<CompletionRow> completion = app.waitForCompletion(HangLimit::msecs);
    ASSERT_TRUE(completion);
    auto *format = completion->findChild<FormatCardButton *>();
    ASSERT_TRUE(format);
    ASSERT_TRUE(waitUntil([&] { return format->button()->isVisible() && format->button()->isEnabled(); }));
    ASSERT_FALSE(app.model->ledger().entries().isEmpty());
    ASSERT_TRUE(changeInPlace(app.model->ledger().entries().constFirst().destinationPath));
    QTest::mouseClick(format->button(), Qt::LeftButton);
    QPointer<QMessageBox> question = app.delegate->windows().openConfirmation();
    ASSERT_TRUE(question);
    ASSERT_TRUE(waitUntil([&] { return question->isVisible(); }));
    QAbstractButton *erase = destructiveButton(*question);
    ASSERT_TRUE(erase);
    QTest::mouseClick(erase, Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] { return app.model->cardActions().formatState().kind == FormatState::failed; }));
    const QString why = app.model->cardActions().formatState().text;
    ASSERT_TRUE(why.contains(QStringLiteral("doesn’t match"))) << why.toStdString();

    // Selected: the sentence, then what the card still lacks.
    Seen seen = statusOf(app.window, list, rows, card.root());
    EXPECT_TRUE(unspaced(seen.words).startsWith(unspaced(why))) << seen.words.toStdString();
    EXPECT_GE(seen.contrast, 4.5) << "selected: " << seen.words.toStdString();
    EXPECT_TRUE(saveScreenshot(app.window->grab().toImage(),
                               QStringLiteral("refused-card-%1.png")
                                   .arg(appearance == AppAppearance::light ? QStringLiteral("light")
                                                                           : QStringLiteral("dark"))));

    // Another card takes the selection: the refused card's row still says why, the other card's row does not.
    mounts->mount(other.root(), QStringLiteral("OTHER"));
    ASSERT_TRUE(waitUntil([&] { return rowOf(rows, other.root()) >= 0; }));
    if (app.model->cardController().selectedCardID() != other.root())
        app.model->cardController().select(rows.row(rowOf(rows, other.root())).card, false);
    ASSERT_TRUE(app.showsScannedCard(other.root(), HangLimit::msecs));
    ASSERT_TRUE(waitUntil([&] { return !rows.row(rowOf(rows, card.root())).isSelected; }));
    seen = statusOf(app.window, list, rows, card.root());
    EXPECT_EQ(unspaced(seen.words), unspaced(why)) << seen.words.toStdString();
    EXPECT_GE(seen.contrast, 4.5) << "not selected: " << seen.words.toStdString();
    const Seen otherSeen = statusOf(app.window, list, rows, other.root());
    EXPECT_FALSE(otherSeen.words.contains(QStringLiteral("formatted"))) << otherSeen.words.toStdString();
    EXPECT_EQ(app.model->cardActions().formatState(), FormatState{}) << "the other card was never refused";
    EXPECT_EQ(eraser->erasures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Appearances, RefusedCard, testing::Values(AppAppearance::light, AppAppearance::dark),
                         [](const testing::TestParamInfo<AppAppearance> &info) {
                             return info.param == AppAppearance::light ? std::string("light") : std::string("dark");
                         });
