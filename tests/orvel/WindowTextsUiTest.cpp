// The words the windows of the assembled application show agree with each other and read whole: the short-clip rule
// has one name wherever it is named, a hint that says what to choose names a button that is on screen, the
// destination asks for no more room once a run has copied what it needed, and the acknowledgements wrap as
// paragraphs at any width of their window.
#include "CardApp.h"

#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "app/onboarding/OnboardingStore.h"
#include "orvel/AppDelegate.h"
#include "ui/destination/SpaceInfo.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/shell/SettingsHost.h"
#include "support/HangLimit.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

const QString ruleName = QStringLiteral("Skip videos shorter than");

TEST(WindowTexts, TheShortClipRuleHasOneNameWhereverItIsNamed)
{
    RunningApp::Setup setup;
    setup.onboarding = true;
    RunningApp app(setup);
    ASSERT_TRUE(waitUntil([&] { return app.delegate->onboarding().current() != nullptr; }));
    OnboardingWindow *wizard = app.delegate->onboarding().current();
    wizard->store().setStep(OnboardingStep::naming);
    QCheckBox *wizardBox = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (wizardBox = wizard->findChild<QCheckBox *>(QStringLiteral("skipShortClips"))) != nullptr; }))
        << "the wizard's naming page has no short-clip rule";
    EXPECT_EQ(wizardBox->text(), ruleName) << "in the first-run wizard";

    app.delegate->settings().show(SettingsTab::general);
    SettingsWindow *settings = app.delegate->settings().window();
    ASSERT_TRUE(settings && QTest::qWaitForWindowExposed(settings, HangLimit::msecs));
    auto *general = settings->findChild<GeneralSettingsView *>();
    ASSERT_TRUE(general);
    QStringList labels;
    for (const QLabel *label : general->findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("shorter than")))
            labels << label->text();
    EXPECT_EQ(labels, QStringList{ruleName}) << "in Settings ▸ General";
    for (const QSlider *slider : general->findChildren<QSlider *>()) {
        if (slider->accessibleName().contains(QStringLiteral("shorter than"))) {
            EXPECT_EQ(slider->accessibleName(), ruleName) << "to a screen reader";
        }
    }
}

// A card whose only new files are short clips cannot be offloaded as it is; the hint says which button to choose,
// and that button is the one the media stage shows.
TEST(WindowTexts, AHintThatSaysWhatToChooseNamesAButtonOnScreen)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Hints")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    const QRegularExpression choose(QStringLiteral("choose (.+) to offload"));
    for (const int clips : {1, 2}) {
        SCOPED_TRACE(std::to_string(clips) + " short clips");
        CardFolder card;
        for (int i = 1; i <= clips; ++i)
            card.write(QStringLiteral("DCIM/100CANON/MVI_%1.MP4").arg(i, 4, 10, QLatin1Char('0')), QByteArray(4096, 'v'));
        const QString label = QStringLiteral("SHORT%1").arg(clips);
        ASSERT_TRUE(app.mount(card, label));
        ASSERT_TRUE(app.showsScannedCard(card.root(), HangLimit::msecs));
        std::optional<QString> hint;
        ASSERT_TRUE(waitUntil(
            [&] {
                hint = app.model->offloadController().offloadBlocker();
                return hint && choose.match(*hint).hasMatch();
            }))
            << (hint ? qPrintable(*hint) : "no hint");
        const QString named = choose.match(*hint).captured(1);
        QStringList shown;
        ASSERT_TRUE(waitUntil(
            [&] {
                shown.clear();
                for (const QAbstractButton *button : app.window->findChildren<QAbstractButton *>())
                    if (button->isVisible() && !button->text().isEmpty())
                        shown << button->text();
                return shown.contains(named);
            }))
            << "“" << qPrintable(*hint) << "”, but the buttons on screen are: " << qPrintable(shown.join(u", "));
    }
}

// The room asked of the destination is what the card's run will copy, and nothing once that run has copied it.
TEST(WindowTexts, TheDestinationAsksForNoRoomOnceTheRunHasCopiedWhatItNeeded)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Room")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    auto *space = app.window->findChild<SpaceInfo *>();
    ASSERT_TRUE(space);
    ASSERT_TRUE(waitUntil([&] { return space->current().needs.has_value(); }))
        << "the room the run needs is not said before it";
    EXPECT_TRUE(space->current().needs->startsWith(QStringLiteral("needs ")));
    ASSERT_TRUE(app.clickOffload(HangLimit::msecs));
    ASSERT_NE(app.waitForCompletion(HangLimit::copyMsecs), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !space->current().needs.has_value(); }))
        << "after the run the destination still says " << qPrintable(*space->current().needs);
    const auto *needsText = space->findChild<QLabel *>(QStringLiteral("needsText"));
    ASSERT_TRUE(needsText);
    EXPECT_TRUE(needsText->isHidden() || needsText->text().isEmpty()) << qPrintable(needsText->text());
}

// Lines the acknowledgements window ends short although the paragraph goes on with a word that would have fit.
QStringList raggedLines(QPlainTextEdit *view)
{
    QStringList faults;
    QTextDocument *document = view->document();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    const QFontMetricsF metrics(document->defaultFont());
    const auto prose = [](const QTextBlock &block) {
        const QString text = block.text();
        return block.isValid() && !text.trimmed().isEmpty() && !text.front().isSpace();
    };
    const auto firstWord = [](const QString &text) { return text.trimmed().section(u' ', 0, 0); };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            QString next;
            if (i + 1 < lines->lineCount()) {
                // A line broken inside a long word (a path) had no room for any of it.
                const int start = lines->lineAt(i + 1).textStart();
                if (start > 0 && block.text().at(start - 1).isSpace())
                    next = firstWord(block.text().mid(start));
            }
            else if (prose(block) && prose(block.next()))
                next = firstWord(block.next().text());
            if (next.isEmpty())
                continue;
            const QString shown = block.text().mid(line.textStart(), line.textLength()).trimmed();
            if (metrics.horizontalAdvance(shown + u' ' + next) <= line.width())
                faults << QStringLiteral("“%1” ends short of “%2”").arg(shown, next);
        }
    }
    return faults;
}

TEST(WindowTexts, TheAcknowledgementsWrapAsParagraphsAtEveryWidthOfTheirWindow)
{
    RunningApp app;
    auto *command = app.window->findChild<QAction *>(QStringLiteral("acknowledgements"));
    ASSERT_TRUE(command);
    command->trigger();
    QWidget *window = app.delegate->acknowledgements().window();
    QPlainTextEdit *view = app.delegate->acknowledgements().textView();
    ASSERT_TRUE(window && view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, HangLimit::msecs));
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("OpenSSL")));
    for (const int width : {window->width(), window->minimumWidth(), 900}) {
        SCOPED_TRACE(std::to_string(width) + " wide");
        window->resize(width, window->height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QStringList faults = raggedLines(view);
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " ragged lines, among them:\n"
                                      << qPrintable(faults.mid(0, 5).join(u'\n'));
    }
    window->close();
}

} // namespace
