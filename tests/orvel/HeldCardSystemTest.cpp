// A card that another program holds a file on, in the window the application assembles, with real exFAT cards mounted
// through UDisks2 and the file held by another process: Eject says at once that it is asking, on the card's row and in
// the offload bar's status line, and, when the program outlasts the patience, why the card is still in, in both; Stop
// ends Format's wait for the program and leaves the card as it is; a card pulled while Format waits for the program
// says so where it is shown, not in a dialog, and offers neither format nor eject.
#include "CardApp.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "orvel/AppDelegate.h"
#include "support/CardImage.h"
#include "support/HangLimit.h"
#include "ui/main/CardStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/SymbolLabel.h"
#include "ui/main/models/CardListModel.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

const QString photo = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");

// Another process with a file of the card open, until it is let go of (or ends with the test).
class Holder
{
public:
    explicit Holder(const QString &path)
    {
        m_process.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                               QStringLiteral("exec 3<\"$0\" && echo held && read -r line"), path});
    }
    ~Holder() { letGo(); }
    // The file is open: the process said so once it had opened it.
    bool holding()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(HangLimit::msecs))
                return false;
        return m_process.readLine().trimmed() == "held";
    }
    void letGo()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(HangLimit::msecs);
    }

private:
    QProcess m_process;
};

// The running application on the system's real mounts (the build's test cards only) and UDisks2, with the patience
// for a busy card given, told when an unmount meets the held file.
struct HeldParts
{
    QTemporaryDir destination;
    std::shared_ptr<std::atomic<int>> busyAnswers = std::make_shared<std::atomic<int>>(0);
};

struct HeldApp : HeldParts, RunningApp
{
    explicit HeldApp(std::chrono::milliseconds patience)
        : RunningApp({[this, patience](AppModel::Parts &parts, const QString &) {
                          parts.busyPatience.length = patience;
                          parts.busyPatience.toldBusy = [answers = busyAnswers] { ++*answers; };
                      },
                      [this](AppModel &model) { quietRunInto(destination.path(), QStringLiteral("Held"))(model); }})
    {
    }

    // A card with a photo, listed, selected and scanned; null, with the test failed, when that did not happen.
    std::unique_ptr<CardImage> insert(const QString &label, bool partitioned) const
    {
        QString error;
        auto image = partitioned ? CardImage::createPartitioned(64, label, &error) : CardImage::create(32, label, &error);
        if (!image)
            return ADD_FAILURE() << error.toStdString(), nullptr;
        image->write(photo, QByteArray(30000, 'h'));
        if (!waitUntil([&] { return model->cardController().selectedCardID() == image->mountPoint(); }))
            return ADD_FAILURE() << label.toStdString() << " was not selected", nullptr;
        // The photo was written after the mount: scanned again to see it.
        model->cardController().select(*model->cardController().selectedCard(), false);
        if (!showsScannedCard(image->mountPoint(), HangLimit::msecs))
            return ADD_FAILURE() << label.toStdString() << " was not scanned", nullptr;
        return image;
    }

    // Offloads the selected card, then confirms Format while `holder` keeps a file of it open; the run's row once the
    // erase waits for that program with Stop beside it; null, with the test failed, when it never came to that.
    CompletionRow *formatWhileBusy(Holder &holder, const QString &label)
    {
        if (!clickOffload(HangLimit::msecs))
            return ADD_FAILURE() << model->offloadController().offloadBlocker().value_or(QStringLiteral("?")).toStdString(),
                   nullptr;
        CompletionRow *completion = waitForCompletion(HangLimit::msecs);
        auto *format = completion ? completion->findChild<FormatCardButton *>() : nullptr;
        if (!format || !waitUntil([&] { return format->button()->isVisible() && format->button()->isEnabled(); }))
            return ADD_FAILURE() << "the run ended without Format Card…", nullptr;
        if (!holder.holding())
            return ADD_FAILURE() << "the other process did not open the file", nullptr;
        QTest::mouseClick(format->button(), Qt::LeftButton);
        QMessageBox *question = nullptr;
        QAbstractButton *erase = nullptr;
        if (!waitUntil([&] { return (question = delegate->windows().openConfirmation()) != nullptr; })
            || !(erase = destructiveButton(*question)))
            return ADD_FAILURE() << "Format Card… asked nothing", nullptr;
        QTest::mouseClick(erase, Qt::LeftButton);
        if (!waitUntil([&] { return model->cardActions().formatState() == FormatState::waitingForCard(label); }))
            return ADD_FAILURE() << "the erase never waited for the busy card", nullptr;
        if (!format->stopButton()->isVisible())
            return ADD_FAILURE() << "no Stop while the busy card is asked again", nullptr;
        return completion;
    }

    // What the selected card's row says in its status line.
    QString rowStatus() const { return content->cardStage()->rows()->formatStatus().text; }
    // What the offload bar's status line says.
    QString barStatus() const
    {
        for (ReadyRow *row : window->findChildren<ReadyRow *>())
            if (row->isVisible())
                return row->statusLine()->text();
        return QStringLiteral("(no ready row)");
    }
};

} // namespace

TEST(HeldCard, EjectSaysAtOnceThatItAsksAndThenWhyTheCardStayedOnItsRowAndInTheStatusLine)
{
    ORVEL_REQUIRE_REAL_CARDS();
    HeldApp app(BusyPatience::standard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    const std::unique_ptr<CardImage> image = app.insert(QStringLiteral("HELDEJECT"), false);
    ASSERT_TRUE(image);
    Holder holder(image->path(photo));
    ASSERT_TRUE(holder.holding()) << "the other process did not open the file";

    QSignalSpy ended(&app.model->cardActions(), &CardActions::ejectFinished);
    ASSERT_TRUE(app.triggerCardAction(QStringLiteral("Eject Card")));
    EXPECT_EQ(app.rowStatus().toStdString(), "Ejecting…");
    EXPECT_EQ(app.barStatus().toStdString(), "Ejecting…");
    ASSERT_TRUE(ended.count() > 0 || ended.wait(HangLimit::msecs)) << "the eject never ended";
    EXPECT_GT(app.busyAnswers->load(), 0) << "the eject never met the held file";
    const std::string why =
        QStringLiteral("Couldn’t eject %1: Another program is using it. Close it and try again.").arg(image->label()).toStdString();
    EXPECT_EQ(app.rowStatus().toStdString(), why);
    EXPECT_EQ(app.barStatus().toStdString(), why);
    EXPECT_TRUE(QFile::exists(image->path(photo))) << "the card went from under the held file";

    // Let go of, the card ejects: the sentence goes with the new try.
    holder.letGo();
    ASSERT_TRUE(app.triggerCardAction(QStringLiteral("Eject Card")));
    EXPECT_EQ(app.rowStatus().toStdString(), "Ejecting…");
    ASSERT_TRUE(ended.count() > 1 || ended.wait(HangLimit::msecs)) << "the second eject never ended";
    EXPECT_FALSE(image->isAttached()) << "the card let go of was not ejected";
}

// The erase waits for the program with Stop beside it (at its first unmount, from where the user had the card, before
// it is held still for its check); Stop ends the asking, and the card is left as it is.
TEST(HeldCard, StopEndsFormatsWaitForABusyCardAndLeavesTheCardAsItIs)
{
    ORVEL_REQUIRE_REAL_CARDS();
    // Patient far past any test: only Stop ends the asking.
    HeldApp app(std::chrono::hours(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    const std::unique_ptr<CardImage> image = app.insert(QStringLiteral("HELDSTOP"), true);
    ASSERT_TRUE(image);
    Holder holder(image->path(photo));
    QSignalSpy finished(&app.model->cardActions(), &CardActions::formatFinished);
    CompletionRow *completion = app.formatWhileBusy(holder, image->label());
    ASSERT_TRUE(completion);
    auto *format = completion->findChild<FormatCardButton *>();
    EXPECT_GT(app.busyAnswers->load(), 0);
    QTest::mouseClick(format->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(HangLimit::msecs)) << "Stop did not end the erase";
    EXPECT_EQ(app.model->cardActions().refusal(*app.model->cardController().selectedCard()),
              std::optional(QStringLiteral("%1 wasn’t formatted.").arg(image->label())));
    EXPECT_TRUE(QFile::exists(image->path(photo))) << "the card was erased or unmounted";
}

// The card is pulled while the erase waits for the program (the reader takes the device away: its mount goes lazily,
// and its loop device with it): the erase ends, the card's row says it was not formatted, without a dialog over the
// window, and neither format nor eject is offered for a card that is gone. Waited on through the window's own signals.
TEST(HeldCard, ACardPulledWhileFormatWaitsSaysSoOnItsRowAndOffersNeitherFormatNorEject)
{
    ORVEL_REQUIRE_REAL_CARDS();
    // Patient far past the pull: only the pull ends the asking.
    HeldApp app(std::chrono::hours(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    const std::unique_ptr<CardImage> image = app.insert(QStringLiteral("HELDPULL"), true);
    ASSERT_TRUE(image);
    Holder holder(image->path(photo));
    QSignalSpy finished(&app.model->cardActions(), &CardActions::formatFinished);
    CompletionRow *completion = app.formatWhileBusy(holder, image->label());
    ASSERT_TRUE(completion);

    // Pulled out while the program still holds its file.
    QString error;
    ASSERT_TRUE(image->detach(&error)) << error.toStdString();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(HangLimit::msecs)) << "the erase never ended";
    // Let go of, the card's file system and its loop device go for good, as a pulled card's do.
    holder.letGo();
    EXPECT_TRUE(waitUntil([&] { return !image->isAttached(); })) << "the pulled card's loop device stayed";

    // The erase may end before the window has seen the card go, or after.
    const QString said = QStringLiteral("%1 was removed, so it wasn’t formatted.").arg(image->label());
    EXPECT_TRUE(waitUntil([&] { return app.model->cardActions().formatState() == FormatState::failedWith(said); }))
        << app.model->cardActions().formatState().text.toStdString();
    auto *result = completion->findChild<SymbolLabel *>(QStringLiteral("formatResult"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text().toStdString(), said.toStdString());
    EXPECT_EQ(app.delegate->windows().openNotice(), nullptr)
        << "a dialog over the window says: " << app.delegate->windows().openNotice()->text().toStdString();
    for (FormatStatusLine *line : app.window->findChildren<FormatStatusLine *>())
        EXPECT_NE(line->status().kind, CardStage::FormatStatus::ready) << "“Ready to format” for a card that is gone";
    EXPECT_NE(app.rowStatus().toStdString(), "Ready to format");
    EXPECT_FALSE(completion->ejectButton()->isEnabled()) << completion->ejectButton()->text().toStdString();
    EXPECT_FALSE(app.model->cardActions().canFormatSelectedCard());
}
