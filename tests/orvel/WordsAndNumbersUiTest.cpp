// The words beside the numbers agree with them, in the application the executable assembles, on a card of six photos
// and two clips of a second that the short-clip rule leaves on the card: the finished run counts the clips it left
// among the skipped files, the format question names the rule with its length, the forget question speaks of the
// card's readiness to format only while it has one, and a card whose offloaded files are copied again does not call
// them new.
#include "CardApp.h"

#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/history/HistoryController.h"
#include "engine/OffloadSession.h"
#include "orvel/AppDelegate.h"
#include "scanning/CardRef.h"
#include "scanning/DurationFormatting.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/models/CardListModel.h"
#include "ui/shell/DesktopWindows.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The question the application asks now, read and then declined.
QString askedAndDeclined(RunningApp &app)
{
    QMessageBox *box = nullptr;
    if (!waitUntil([&] { return (box = app.delegate->windows().openConfirmation()) != nullptr; }))
        return QStringLiteral("(no question)");
    const QString words = box->informativeText();
    box->reject();
    if (!waitUntil([&] { return app.delegate->windows().openConfirmation() == nullptr; }))
        return QStringLiteral("(the question stayed)");
    return words;
}

} // namespace

TEST(WordsAndNumbers, TheTextsBesideACardsNumbersSayWhatTheNumbersCount)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Words")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    CardController &cards = app.model->cardController();
    const CardVolume card = *cards.selectedCard();
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_TRUE(stage);

    // The run copies the six photos and leaves the two short clips.
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs));
    CompletionRow *completion = app.waitForCompletion(HangLimit::msecs);
    ASSERT_TRUE(completion);
    EXPECT_EQ(completion->countLine(), QStringLiteral("6 copied · 2 skipped · 0 failed"));
    // The status line follows the card judged again after the run, which comes after the row.
    EXPECT_TRUE(waitUntil(
        [&] { return stage->rows()->formatStatus().text == QStringLiteral("2 short clips not offloaded"); }))
        << qPrintable(stage->rows()->formatStatus().text);

    // The format question names the rule that left them with its length.
    const QString limit = DurationFormatting::threshold(double(app.model->settings().shortClipSeconds()));
    app.model->cardActions().confirmFormat(CardRef::of(card));
    EXPECT_TRUE(askedAndDeclined(app).contains(QStringLiteral("2 short clips (skipped by “Skip videos shorter than ")
                                               + limit + QStringLiteral("”) have no copy and will be lost")));

    // The card may be erased now (the short clips with it): forgetting its history takes that away, and says so.
    const QString undone = QStringLiteral("Until this card is offloaded again, it won’t be ready to format.");
    ASSERT_TRUE(app.model->cardActions().canFormat(CardRef::of(card)));
    app.model->historyController().confirmForgetHistory(CardRef::of(card));
    EXPECT_TRUE(askedAndDeclined(app).endsWith(undone));

    // A new photo on the card: it is not ready to format, and the forget question does not say it will not be.
    app.card.write(QStringLiteral("DCIM/100CANON/IMG_0009.JPG"), QByteArray(5000, 'n'));
    cards.select(card, false);
    ASSERT_TRUE(waitUntil(
        [&] { return cards.session() && !cards.isScanning() && cards.session()->newClips().size() == 1; }));
    ASSERT_FALSE(app.model->cardActions().canFormat(CardRef::of(card)));
    app.model->historyController().confirmForgetHistory(CardRef::of(card));
    const QString forget = askedAndDeclined(app);
    EXPECT_TRUE(forget.startsWith(QStringLiteral("Orvel will forget the 6 files"))) << qPrintable(forget);
    EXPECT_FALSE(forget.contains(QStringLiteral("ready to format"))) << qPrintable(forget);

    // Two offloaded photos copied again are counted apart from the one new photo.
    const std::shared_ptr<OffloadSession> session = cards.session();
    const QList<Clip> offloaded = session->inventory().offloaded;
    ASSERT_GE(offloaded.size(), 2);
    session->toggleReoffload(offloaded.at(0));
    session->toggleReoffload(offloaded.at(1));
    ASSERT_TRUE(waitUntil([&] { return session->newClips().size() == 3; }));
    const auto row = [&] {
        for (int i = 0; i < stage->rows()->rowCount(); ++i)
            if (stage->rows()->row(i).card.url == card.url)
                return stage->rows()->row(i).subtitle;
        return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return row().startsWith(QStringLiteral("1 new file · 2 to re-offload")); }))
        << qPrintable(row());
}
