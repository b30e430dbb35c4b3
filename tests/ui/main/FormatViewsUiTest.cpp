#include "ui/main/FormatAlert.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"

#include "FakeMainWindowModel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

FormatReadiness ready(qint64 files)
{
    FormatReadiness r;
    r.fileCount = files;
    r.verifiedBytes = 4'200'000'000;
    r.totalBytes = 4'200'000'000;
    return r;
}

QLabel *label(const QMessageBox &box, const char *name)
{
    return box.findChild<QLabel *>(QString::fromLatin1(name));
}

} // namespace

TEST(FormatStatusLine, FollowsTheModel)
{
    FakeMainWindowModel model;
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto &line = *new FormatStatusLine(model);
    layout->addWidget(&line);
    host.show();
    EXPECT_TRUE(line.isHidden()); // nothing to say without a readiness

    model.readiness = ready(3);
    model.canFormat = true; // the menu offers what the badge promises
    model.publish();
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.status().text, QStringLiteral("Ready to format"));
    EXPECT_EQ(line.toolTip(), QStringLiteral("Every file on this card has a verified copy at the destination."));

    model.format = FormatState::formattingCard(QStringLiteral("A"));
    model.publish();
    EXPECT_EQ(line.status().text, QStringLiteral("Formatting…"));
    EXPECT_TRUE(line.toolTip().isEmpty());
    layout->activate();
    EXPECT_GT(line.width(), 0);
    EXPECT_FALSE(line.grab().isNull());
}

TEST(FormatCardButton, AsksTheModelOnlyWhenTheCardMayBeErased)
{
    FakeMainWindowModel model;
    const CardVolume card{QStringLiteral("/media/u/A"), QStringLiteral("A"), QStringLiteral("1234-ABCD")};
    model.selectMounted(card);
    FormatReadiness pending = ready(5);
    pending.notOffloaded = 2;
    model.readiness = pending;
    FormatCardButton button(model);
    button.show();
    EXPECT_EQ(button.button()->text(), QStringLiteral("Format Card…"));
    EXPECT_FALSE(button.button()->isEnabled());
    EXPECT_EQ(button.button()->toolTip(), QStringLiteral("Available once every file on the card has a verified copy"));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    EXPECT_EQ(model.formatConfirmations, 0);

    model.readiness = ready(5);
    model.canFormat = true;
    model.publish();
    EXPECT_TRUE(button.button()->isEnabled());
    EXPECT_EQ(button.button()->toolTip(), QStringLiteral("Erase this card so it’s ready for new footage"));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    EXPECT_EQ(model.formatConfirmations, 1);
    EXPECT_EQ(model.formatted, QList<CardRef>{CardRef::of(card)});
    EXPECT_FALSE(button.progress()->isVisible());

    model.format = FormatState::formattingCard(QStringLiteral("A"));
    model.canFormat = false;
    model.publish();
    EXPECT_FALSE(button.button()->isVisible());
    EXPECT_TRUE(button.progress()->isVisible());
    EXPECT_FALSE(button.stopButton()->isVisible()) << "nothing to stop once the format is asked";

    // Held and checked, before the comparing is told: nothing is erased yet, so it may be stopped.
    model.format = FormatState::checkingCard(QStringLiteral("A"));
    model.publish();
    EXPECT_TRUE(button.stopButton()->isVisible());

    // A long last check says how far it is, and may be stopped.
    model.format = FormatState::comparingFiles(QStringLiteral("A"), 120, 2000);
    model.publish();
    ASSERT_TRUE(button.stopButton()->isVisible());
    QTest::mouseClick(button.stopButton(), Qt::LeftButton);
    EXPECT_EQ(model.formatChecksStopped, QList<CardRef>{CardRef::of(card)});
}

// The button belongs to the card of the run it is shown with: once another card is selected it is neither enabled
// nor heard, even though the model would let the other card be erased.
TEST(FormatCardButton, DoesNothingOnceAnotherCardTookTheSelection)
{
    FakeMainWindowModel model;
    const CardVolume card{QStringLiteral("/media/u/A"), QStringLiteral("A"), QStringLiteral("1234-ABCD")};
    const CardVolume other{QStringLiteral("/media/u/B"), QStringLiteral("B"), QStringLiteral("5678-ABCD")};
    model.selectMounted(card);
    model.readiness = ready(5);
    model.canFormat = true;
    FormatCardButton button(model);
    button.show();
    EXPECT_TRUE(button.button()->isEnabled());

    model.selectMounted(other);
    model.publish();
    EXPECT_FALSE(button.button()->isEnabled());
    // A click that reaches it all the same (one on its way as the selection moved) asks about its own card, which the
    // model refuses now that it is not the selected one: the card selected now is never named.
    Q_EMIT button.button()->clicked();
    EXPECT_EQ(model.formatted, QList<CardRef>{CardRef::of(card)});
    // A card mounted at the same path under another label is another card too.
    model.mounted = {CardVolume{card.url, QStringLiteral("A2"), card.uuid}};
    model.selectedID = card.url;
    model.publish();
    EXPECT_FALSE(button.button()->isEnabled());
}

TEST(FormatAlert, AsksWithTheFormatTextsAndCancelAsTheDefault)
{
    FormatReadiness r = ready(12);
    const FormatAlert::Question question = FormatAlert::make(QStringLiteral("CARD_A"), r, {}, nullptr);
    QPointer<QMessageBox> box = question.box;
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), QStringLiteral("Format “CARD_A”?"));
    EXPECT_EQ(box->informativeText(), FormatAlert::text(QStringLiteral("CARD_A"), r, {}).message);
    const QList<QAbstractButton *> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 2);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(question.formatButton->text(), QStringLiteral("Format"));
    EXPECT_FALSE(static_cast<QPushButton *>(question.formatButton)->autoDefault());
    EXPECT_EQ(box->buttonRole(question.formatButton), QMessageBox::DestructiveRole);

    // Return answers Cancel; the format button is never pressed by a key.
    box->open();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(box.isNull() || !box->isVisible());
    if (box) {
        EXPECT_NE(box->clickedButton(), question.formatButton);
        EXPECT_EQ(box->clickedButton()->text(), QStringLiteral("Cancel"));
    }
}

TEST(FormatAlert, AHostileCardNameReadsAsTyped)
{
    const QString hostile = QStringLiteral("<b>X</b>\n<img src=x>");
    FormatReadiness r = ready(1);
    r.copiesFolder = QStringLiteral("/srv/<i>Footage</i>");
    const FormatAlert::Question question = FormatAlert::make(hostile, r, {}, nullptr);
    std::unique_ptr<QMessageBox> box(question.box);
    box->show();
    QLabel *title = label(*box, "qt_msgbox_label");
    QLabel *message = label(*box, "qt_msgbox_informativelabel");
    ASSERT_TRUE(title && message);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("Format “") + hostile + QStringLiteral("”?"));
    EXPECT_TRUE(message->text().contains(QStringLiteral(" to /srv/<i>Footage</i>.\n\n")));
    EXPECT_TRUE(message->text().contains(QStringLiteral("Formatting erases everything on “") + hostile
                                         + QStringLiteral("”. This can’t be undone.")));
}

TEST(FormatAlert, TheSizeNamedIsWhatWasVerified)
{
    // Ten files on the card, one of them a skipped short clip of 3 GB: the 9 verified files hold 1 GB.
    FormatReadiness r;
    r.fileCount = 10;
    r.totalBytes = 4'000'000'000;
    r.verifiedBytes = 1'000'000'000;
    r.shortSkippedFiles = 1;
    r.shortSkippedClips = 1;
    const QString message = FormatAlert::text(QStringLiteral("C"), r, {}).message;
    EXPECT_TRUE(message.startsWith(QStringLiteral("The other 9 files (1 GB) on this card were copied and verified")))
        << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("4 GB")));
}
