/*
 * Checks when a hint opens and closes and what its popover shows. The timing rules run first on a
 * bare InfoHintBehaviour, which takes its delays from a ManualScheduler, so a delay passes when a
 * test advances it and no test waits in real time. The fixture then places an InfoHint with such a
 * scheduler in a shown window and feeds it pointer and key events. Hovering starts a pending task
 * that the scheduler has to run, while a click or a dismissal acts at once.
 */
#include "ui/theme/InfoHint.h"
#include "ui/theme/InfoHintBehaviour.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace {

// One step of a hint's timeline: at `at` seconds, the event happens; `showing` is what is seen right after it.
struct Step
{
    // Seconds from the start of the timeline, not from the step before. The times in one timeline
    // must not go down, because the loop advances the scheduler by the difference.
    double at;
    enum Event { nothing, enter, leave, click, remove } event;
    bool showing;
};

struct Timeline
{
    const char *name;
    QList<Step> steps;
};

} // namespace

TEST(InfoHintBehaviour, FollowsTheTimerTable)
{
    using E = Step::Event;
    // The two delays run separately from clicks. In the two-click timeline, entering at 0 sets an
    // open for 0.45; the clicks at 0.1 and 0.2 show and hide the popover but leave that task
    // alone, so it opens again at 0.45. A click at 0.8 comes after the task has run, so the
    // popover stays closed until the pointer leaves and rests again.
    const QList<Timeline> timelines{
        {"crossing in less than 0.45 s opens nothing",
         {{0, E::enter, false}, {0.3, E::leave, false}, {0.46, E::nothing, false}, {2, E::nothing, false}}},
        {"resting opens 0.45 s after entering",
         {{0, E::enter, false}, {0.44, E::nothing, false}, {0.45, E::nothing, true}}},
        {"leaving closes after 0.15 s",
         {{0, E::enter, false}, {0.5, E::nothing, true}, {1, E::leave, true}, {1.14, E::nothing, true},
          {1.15, E::nothing, false}}},
        {"leaving and coming back within 0.15 s keeps it open",
         {{0, E::enter, false}, {0.5, E::nothing, true}, {1, E::leave, true}, {1.1, E::enter, true},
          {1.3, E::nothing, true}, {3, E::nothing, true}}},
        {"a popover opened by a click closes 0.15 s after the pointer leaves",
         {{0, E::click, true}, {0.5, E::leave, true}, {0.65, E::nothing, false}}},
        {"a click while an open is pending opens at once, and the pending open changes nothing",
         {{0, E::enter, false}, {0.2, E::click, true}, {0.45, E::nothing, true}, {1, E::nothing, true}}},
        {"a click closes it, and nothing reopens it until the pointer leaves, returns and rests",
         {{0, E::enter, false}, {0.5, E::nothing, true}, {0.8, E::click, false}, {3, E::nothing, false},
          {3.1, E::leave, false}, {3.2, E::enter, false}, {3.64, E::nothing, false}, {3.65, E::nothing, true}}},
        {"two clicks in the first 0.45 s: open, closed, then open again when the pending task ends",
         {{0, E::enter, false}, {0.1, E::click, true}, {0.2, E::click, false}, {0.45, E::nothing, true}}},
        {"a button taken away while a task is pending changes nothing afterwards",
         {{0, E::enter, false}, {0.2, E::remove, false}, {2, E::nothing, false}}},
        {"removal keeps what is showing",
         {{0, E::click, true}, {0.1, E::leave, true}, {0.12, E::remove, true}, {2, E::nothing, true}}},
    };
    for (const Timeline &timeline : timelines) {
        // A new scheduler and hint for each timeline, so that neither the time nor a pending task
        // carries over. The scheduler comes first because the hint uses it and has to be destroyed
        // before it.
        ManualScheduler scheduler;
        QList<bool> changes;
        InfoHintBehaviour hint(scheduler, [&](bool showing) { changes.append(showing); });
        for (const Step &step : timeline.steps) {
            // Tasks that fall due by this step's time run here, before the step's own event. From
            // 0.44 to 0.45 the clock moves 0.01 s, which is what opens the resting hint.
            scheduler.advance(step.at - scheduler.now());
            switch (step.event) {
            case Step::enter:
                hint.hover(true);
                break;
            case Step::leave:
                hint.hover(false);
                break;
            case Step::click:
                hint.click();
                break;
            case Step::remove:
                hint.removed();
                break;
            case Step::nothing:
                break;
            }
            EXPECT_EQ(hint.showing(), step.showing) << timeline.name << ", at " << step.at << " s";
        }
        // Every change was reported, and only changes.
        for (qsizetype i = 1; i < changes.size(); ++i)
            EXPECT_NE(changes[i], changes[i - 1]) << timeline.name;
    }
}

TEST(InfoHintBehaviour, AtMostOneTaskIsPendingAndADismissalCloses)
{
    ManualScheduler scheduler;
    // No change callback is given, and the hint still has to open and close.
    InfoHintBehaviour hint(scheduler, {});
    hint.hover(true);
    hint.hover(false);
    hint.hover(true);
    // Three hover changes at the same instant leave one task, the open due 0.45 s after the last
    // of them. If changes piled up, the earlier open or the close would still be waiting here.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(0.45);
    EXPECT_TRUE(hint.showing());
    // The task that opened the hint no longer counts as pending once it has run.
    EXPECT_FALSE(hint.hasPendingTask());
    hint.dismissed();
    EXPECT_FALSE(hint.showing());
}

class InfoHintUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        // The window is the parent and deletes the hint. The scheduler is declared before the
        // window, so it is still there when the hint goes.
        hint = new InfoHint(text, QStringLiteral("Quick dump"), &window, &scheduler);
        hint->move(100, 40);
        theme.show(window);
    }

    void enter()
    {
        // The hint stands at (100, 40), so the local point (5, 5) is (105, 45) in the window. The
        // event is sent straight to the hint, which makes the real cursor's place irrelevant.
        QEnterEvent event(QPointF(5, 5), QPointF(105, 45), QPointF(105, 45));
        QCoreApplication::sendEvent(hint, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(hint, &event);
    }

    // The tag and the ampersand are there on purpose: a label that read them as rich text or as a
    // shortcut mark would not show the words as given.
    const QString text = QStringLiteral("Copies everything into one <b>dated</b> folder & leaves the template alone.");
    FrozenTheme theme;
    ManualScheduler scheduler;
    QWidget window;
    InfoHint *hint = nullptr;
};

TEST_F(InfoHintUiTest, NamesItsSubjectAndCarriesItsTextAsTooltipAndDescription)
{
    EXPECT_EQ(hint->accessibleName(), QStringLiteral("About Quick dump"));
    EXPECT_EQ(hint->accessibleDescription(), text);
    EXPECT_EQ(hint->toolTip(), text);
}

TEST_F(InfoHintUiTest, RestingThePointerOpensAPlainTextPopoverBelowTheButton)
{
    enter();
    // The two advances, 0.44 and 0.01, stand on either side of the 0.45 s delay, so opening too
    // early fails as well as opening too late.
    scheduler.advance(0.44);
    EXPECT_EQ(hint->popover(), nullptr);
    scheduler.advance(0.01);
    QWidget *popover = hint->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // Below the button, its arrow at the button's centre.
    const QPoint buttonBottom = hint->mapToGlobal(QPoint(hint->width() / 2, hint->height()));
    EXPECT_EQ(popover->y(), buttonBottom.y());
    const QImage image = snapshot(*popover);
    // The button's centre is in screen coordinates; taking off the popover's left edge gives the
    // column in the popover's own picture.
    const int arrowX = buttonBottom.x() - popover->x();
    EXPECT_EQ(image.pixelColor(arrowX, 4).alpha(), 255);
    EXPECT_EQ(image.pixelColor(arrowX, 4), QColor(Qt::white));
    // The text stands exactly as given, 240 points wide inside 12-point insets.
    auto *label = popover->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->width(), InfoHint::popoverTextWidth);
    EXPECT_EQ(popover->width(), InfoHint::popoverTextWidth + 2 * InfoHint::popoverInset);

    leave();
    scheduler.advance(0.15);
    // A closed popover is gone from the hint, not merely hidden: the pointer is null again.
    EXPECT_EQ(hint->popover(), nullptr);
    EXPECT_FALSE(hint->isShowing());
}

TEST_F(InfoHintUiTest, AClickTogglesAndEscapeOrAClickElsewhereDismisses)
{
    QTest::mouseClick(hint, Qt::LeftButton);
    ASSERT_TRUE(hint->isShowing());
    ASSERT_NE(hint->popover(), nullptr);
    // The key goes to the window, not to the hint, so Escape has to work from there.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(hint->isShowing());
    EXPECT_EQ(hint->popover(), nullptr);

    QTest::mouseClick(hint, Qt::LeftButton);
    ASSERT_TRUE(hint->isShowing());
    // The point (10, 150) is to the left of the button and below it, so this click can't count as
    // a toggle.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_FALSE(hint->isShowing());

    QTest::mouseClick(hint, Qt::LeftButton);
    QTest::mouseClick(hint, Qt::LeftButton);
    EXPECT_FALSE(hint->isShowing());
}

TEST_F(InfoHintUiTest, ALongTextWrapsAndTheWidthStays)
{
    QTest::mouseClick(hint, Qt::LeftButton);
    ASSERT_NE(hint->popover(), nullptr);
    // The size is copied now because the next click closes this popover.
    const QSize shortSize = hint->popover()->size();
    QTest::mouseClick(hint, Qt::LeftButton);

    // A local with a parent: it is destroyed at the end of the test, before the window, and takes
    // itself off the window's list of children, so it isn't deleted twice.
    InfoHint longHint(text.repeated(6), QStringLiteral("Dates"), &window, &scheduler);
    // A child made after its window was shown stays hidden until it is shown itself.
    longHint.show();
    QTest::mouseClick(&longHint, Qt::LeftButton);
    ASSERT_NE(longHint.popover(), nullptr);
    EXPECT_EQ(longHint.popover()->width(), shortSize.width());
    // Six copies of the text must take more than three times the height of one copy without its
    // top and bottom insets, which they can't unless the text wraps onto further lines.
    EXPECT_GT(longHint.popover()->height(), 3 * (shortSize.height() - 2 * InfoHint::popoverInset));
}

TEST_F(InfoHintUiTest, ATakenAwayButtonLetsNothingPendingHappen)
{
    enter();
    // The open that entering set for 0.45 s is still waiting when the button goes. Advancing a
    // whole second would run it if hiding had not cancelled it.
    hint->hide();
    scheduler.advance(1);
    EXPECT_FALSE(hint->isShowing());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}
