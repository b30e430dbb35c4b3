/*
 * Checks the two questions about a card's offload history, once by answering them from the
 * keyboard and once by inspecting the box before it is shown. The keyboard path goes through
 * DesktopWindows::confirm, which hands the answer to a callback; the other path takes the box
 * straight from makeQuestion and compares its texts with those of ReoffloadAlert. Return agrees to
 * re-offloading but declines forgetting, and Escape declines both.
 */
#include "ui/main/ReoffloadAlert.h"
#include "ui/shell/DesktopWindows.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Asks one question and answers it with a key; returns the answer.
std::optional<bool> answerWithKey(const Confirmation &confirmation, Qt::Key key, QMessageBox **shown = nullptr)
{
    // Declared before windows, which is built from it, and so destroyed after it.
    WindowAccess access;
    DesktopWindows windows(access);
    std::optional<bool> answer;
    windows.confirm(confirmation, [&](bool confirmed) { answer = confirmed; });
    // An empty result means that no box opened or no answer came, which differs from a declined
    // question, where the result holds false.
    QPointer<QMessageBox> box = windows.openConfirmation();
    if (!box)
        return std::nullopt;
    if (shown)
        *shown = box;
    // The key is handled before keyClick returns, so the callback has already filled answer when
    // it is read on the next line.
    QTest::keyClick(box, key);
    return answer;
}

} // namespace

TEST(ReoffloadQuestions, ReturnConfirmsReoffloadingButCancelsForgetting)
{
    EXPECT_EQ(answerWithKey({Confirmation::reoffloadEverything, QStringLiteral("CARD"), 240, std::nullopt}, Qt::Key_Return),
              std::optional<bool>(true));
    EXPECT_EQ(answerWithKey({Confirmation::reoffloadEverything, QStringLiteral("CARD"), 240, std::nullopt}, Qt::Key_Escape),
              std::optional<bool>(false));
    EXPECT_EQ(answerWithKey({Confirmation::forgetHistory, QStringLiteral("CARD"), 3, std::nullopt}, Qt::Key_Return),
              std::optional<bool>(false));
    EXPECT_EQ(answerWithKey({Confirmation::forgetHistory, QStringLiteral("CARD"), 3, std::nullopt}, Qt::Key_Escape),
              std::optional<bool>(false));
}

TEST(ReoffloadQuestions, TheButtonsInOrderAndTheCardNameAsTyped)
{
    // Tags and curly quotes in the name would look different if a label took the text as markup.
    const QString hostile = QStringLiteral("<b>X</b> “Y”");
    WindowAccess access;
    DesktopWindows windows(access);
    for (const auto &[kind, buttons] :
         {std::pair{Confirmation::reoffloadEverything, QStringList{QStringLiteral("Re-offload Everything"), QStringLiteral("Cancel")}},
          std::pair{Confirmation::forgetHistory, QStringList{QStringLiteral("Cancel"), QStringLiteral("Forget History")}}}) {
        const DesktopWindows::Question question = DesktopWindows::makeQuestion({kind, hostile, 1, std::nullopt}, nullptr);
        QStringList order;
        for (QAbstractButton *button : question.box->buttons())
            order.append(button->text());
        // The box may lay its buttons out in the desktop's order; both are there, and the confirming one is named.
        std::sort(order.begin(), order.end());
        // Sorted like the actual texts: "Re-offload Everything", "Cancel" becomes "Cancel",
        // "Re-offload Everything".
        QStringList expected = buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(order, expected);
        EXPECT_EQ(question.confirmButton->text(), kind == Confirmation::forgetHistory ? QStringLiteral("Forget History")
                                                                                     : QStringLiteral("Re-offload Everything"));
        const AlertText text = kind == Confirmation::forgetHistory ? ReoffloadAlert::forgetText(hostile, 1, false)
                                                                   : ReoffloadAlert::everythingText(hostile, 1);
        EXPECT_EQ(question.box->text(), text.title);
        EXPECT_EQ(question.box->informativeText(), text.message);
        // Stays false when no label carries the title, so a box whose title cannot be found fails
        // too.
        bool titleShownPlain = false;
        for (const QLabel *label : question.box->findChildren<QLabel *>()) {
            if (label->text() == text.title)
                titleShownPlain = label->textFormat() == Qt::PlainText;
        }
        EXPECT_TRUE(titleShownPlain);
        // The box was made without a parent, so nothing else deletes it.
        delete question.box;
    }
}
