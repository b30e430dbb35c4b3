#include "ui/main/OffloadBar.h"

#include "app/offload/OffloadBarModel.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/FailureList.h"
#include "ui/main/FormatCardButton.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/Popover.h"
#include "ui/main/ProgressRow.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/SymbolIcon.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/CompletionBurst.h"
#include "ui/theme/CountUpText.h"
#include "ui/theme/DrawnCheckmark.h"
#include "ui/theme/RollingLabel.h"
#include "ui/theme/Snapshot.h"
#include "ui/theme/ThemeProminentButton.h"
#include "ui/theme/ThemeTestSupport.h"
#include "ui/wagon/WagonStrip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "FakeMainWindowModel.h"
#include "support/HangLimit.h"

namespace {

using Phase = OffloadSession::Phase;

OffloadBarState sessionState(Phase phase, qint64 newClips = 3)
{
    OffloadBarState state;
    state.hasSession = true;
    state.sessionID = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    state.phase = phase;
    state.newClipCount = newClips;
    state.hasSelectedCard = true;
    state.destinationPath = QStringLiteral("/dest");
    return state;
}

// The bar in a window of its own, over a model the test drives by hand.
struct BarRig
{
    OffloadBarModel model;
    QWidget window;
    OffloadBar *bar;
    QSignalSpy starts{&model, &OffloadBarModel::startRequested};
    QSignalSpy cancels{&model, &OffloadBarModel::cancelRequested};
    QSignalSpy finishes{&model, &OffloadBarModel::finishRequested};
    QSignalSpy ejects{&model, &OffloadBarModel::ejectRequested};
    QSignalSpy reveals{&model, &OffloadBarModel::showCopiesRequested};

    BarRig()
    {
        bar = new OffloadBar(model, &window);
        window.resize(1080, 220);
        bar->resize(1080, 220);
    }
    void show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, HangLimit::msecs));
    }
    // On the frozen clock, settled on a session ready to start.
    void showReady(FrozenTheme &frozen)
    {
        frozen.attach(window);
        set([](OffloadBarState &s) { s = sessionState(Phase::ready); });
        show();
        frozen.run(0.5);
    }
    void set(const std::function<void(OffloadBarState &)> &change)
    {
        OffloadBarState state = model.state();
        change(state);
        model.setState(state);
    }
};

OffloadProgress progressOf(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal,
                           bool verifying = false, const QString &file = QStringLiteral("A001C002_240501.MOV"))
{
    OffloadProgress p;
    p.filesDone = filesDone;
    p.filesTotal = filesTotal;
    p.bytesDone = bytesDone;
    p.bytesTotal = bytesTotal;
    p.isVerifying = verifying;
    p.currentFile = file;
    return p;
}

} // namespace

TEST(ReadyRow, StatusTitleAndButtonForEachState)
{
    struct Case
    {
        std::function<void(OffloadBarState &)> change;
        QString title;
        QString status;
        QString symbol;
        bool enabled;
        QString help;
    };
    const Case cases[] = {
        {[](OffloadBarState &s) { s = {}; s.blocker = QStringLiteral("Insert a card to begin"); },
         QStringLiteral("Offload Files"), QStringLiteral("Insert a card to begin"), QStringLiteral("info.circle"), false,
         QStringLiteral("Insert a card to begin")},
        {[](OffloadBarState &s) { s = {}; s.blocker = QStringLiteral("Scanning card…"); }, QStringLiteral("Offload Files"),
         QStringLiteral("Scanning card…"), QStringLiteral("info.circle"), false, QStringLiteral("Scanning card…")},
        {[](OffloadBarState &s) { s = sessionState(Phase::ready, 1); }, QStringLiteral("Offload 1 File"),
         ReadyRow::readyText(), QStringLiteral("checkmark.shield"), true, QStringLiteral("Copy and verify the new files")},
        {[](OffloadBarState &s) { s = sessionState(Phase::ready, 1250); }, QStringLiteral("Offload 1250 Files"),
         ReadyRow::readyText(), QStringLiteral("checkmark.shield"), true, QStringLiteral("Copy and verify the new files")},
        {[](OffloadBarState &s) {
             s = sessionState(Phase::ready, 0);
             s.blocker = QStringLiteral("Everything on this card is already offloaded");
         },
         QStringLiteral("Offload Files"), QStringLiteral("Everything on this card is already offloaded"),
         QStringLiteral("info.circle"), false, QStringLiteral("Everything on this card is already offloaded")},
        // A format result wins over the blocker; the button still follows the blocker.
        {[](OffloadBarState &s) {
             s = sessionState(Phase::ready, 2);
             s.blocker = QStringLiteral("Choose a destination folder");
             s.formatState = FormatState::formattedCard(QStringLiteral("<b>EOS</b>"));
         },
         QStringLiteral("Offload 2 Files"), QStringLiteral("“<b>EOS</b>” was formatted and is ready for your camera."),
         QStringLiteral("checkmark.circle.fill"), false, QStringLiteral("Choose a destination folder")},
        {[](OffloadBarState &s) {
             s = sessionState(Phase::ready, 2);
             s.formatState = FormatState::failedWith(QStringLiteral("Couldn’t format “A”: busy"));
         },
         QStringLiteral("Offload 2 Files"), QStringLiteral("Couldn’t format “A”: busy"),
         QStringLiteral("exclamationmark.triangle.fill"), true, QStringLiteral("Copy and verify the new files")},
    };
    BarRig rig;
    for (const Case &c : cases) {
        rig.set(c.change);
        SCOPED_TRACE(c.status.toStdString());
        ASSERT_EQ(rig.bar->row(), OffloadBar::Row::ready);
        ReadyRow *row = rig.bar->readyRow();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->offloadButton()->text(), c.title);
        EXPECT_EQ(row->statusLine()->text(), c.status);
        EXPECT_EQ(row->statusLine()->label()->textFormat(), Qt::PlainText);
        EXPECT_EQ(row->statusLine()->symbolName(), c.symbol);
        EXPECT_EQ(row->offloadButton()->isEnabled(), c.enabled);
        EXPECT_TRUE(row->offloadButton()->toolTip().contains(c.help.toHtmlEscaped()));
        EXPECT_EQ(row->offloadButton()->accessibleDescription(), c.enabled ? QString() : c.help);
        EXPECT_FALSE(rig.bar->isStripShown());
    }
}

// A new count rolls into the Offload button's title: the new text rises into place on a spring, starting hidden below
// and settling within a second, as the old one leaves. With reduced motion the new title is there at once.
TEST(ReadyRow, ANewCountRollsIntoTheTitleOnASpringUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        BarRig rig;
        theme.show(rig.window);
        ThemeProminentButton *button = rig.bar->readyRow()->offloadButton();
        EXPECT_EQ(button->textRoll(), 1.0); // the first title is simply there
        rig.set([](OffloadBarState &s) { s = sessionState(Phase::ready, 1); });
        theme.run(1.0);

        rig.set([](OffloadBarState &s) { s = sessionState(Phase::ready, 2); });
        EXPECT_EQ(button->text(), QStringLiteral("Offload 2 Files"));
        EXPECT_EQ(button->textRoll(), reduced ? 1.0 : 0.0);
        theme.run(0.15);
        if (!reduced) {
            EXPECT_GT(button->textRoll(), 0.2);
            EXPECT_LT(button->textRoll(), 1.0);
        }
        theme.run(0.85);
        EXPECT_NEAR(button->textRoll(), 1.0, 0.005);
        theme.run(0.5);
        EXPECT_EQ(button->textRoll(), 1.0);
        EXPECT_FALSE(theme.animating());
    }
}

// The Offload button's title rolls as the count of new files changes, sometimes faster than it rolls (a card still
// being scanned). Neither the title coming in nor the one leaving is ever cut: while they pass the button is as wide
// as the wider of the two, and a roll overtaken by a newer count lands on that count. In light and dark, in a bar as
// wide as the window at its default and at its smallest size.
TEST(ReadyRow, TheOffloadTitleIsNeverCutWhileItRolls)
{
    for (const AppAppearance appearance : {AppAppearance::light, AppAppearance::dark}) {
        for (const int width : {1080, 940}) {
            SCOPED_TRACE(std::string(appearance == AppAppearance::dark ? "dark, " : "light, ") + std::to_string(width));
            FrozenTheme theme(ThemeID::standard, appearance);
            BarRig rig;
            rig.window.resize(width, 220);
            rig.bar->resize(width, 220);
            rig.set([](OffloadBarState &s) { s = sessionState(Phase::ready, 1250); });
            theme.show(rig.window);
            theme.run(1.0);
            ThemeProminentButton *button = rig.bar->readyRow()->offloadButton();
            const auto whole = [&]() -> ::testing::AssertionResult {
                const ThemeProminentButton::Metrics m = ThemeProminentButton::metrics(button->controlSize());
                const QFontMetricsF metrics(m.font);
                const qreal room = button->shapeRect().width() - 2 * m.horizontalMargin;
                for (const QString &text : {button->text(), button->leavingText()}) {
                    if (metrics.horizontalAdvance(text) > room + 0.5)
                        return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" is cut";
                }
                if (!rig.bar->rect().contains(button->mapTo(rig.bar, button->rect().bottomRight())))
                    return ::testing::AssertionFailure() << "the button runs off the bar";
                return ::testing::AssertionSuccess();
            };
            // Each count for `frames` frames: a long title giving way to short ones, some overtaken mid-roll.
            const std::pair<qint64, int> counts[] = {{2, 60}, {1, 4}, {3000, 4}, {12, 60}, {0, 60}, {1250, 60}};
            for (const auto &[count, frames] : counts) {
                rig.set([count](OffloadBarState &s) { s.newClipCount = count; });
                for (int frame = 0; frame < frames; ++frame) {
                    QApplication::processEvents();
                    EXPECT_TRUE(whole()) << count << ", frame " << frame;
                    theme.step(1.0 / 60);
                }
            }
            theme.run(1.0);
            QApplication::processEvents();
            EXPECT_EQ(button->text(), QStringLiteral("Offload 1250 Files"));
            EXPECT_EQ(button->width(), button->sizeHint().width()) << "the button kept the room of a title gone";
        }
    }
}

TEST(ReadyRow, ReturnStartsOnlyWithoutABlocker)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::ready);
        s.blocker = QStringLiteral("Type a project name");
    });
    rig.show();
    QTest::keyClick(&rig.window, Qt::Key_Return);
    QTest::keyClick(&rig.window, Qt::Key_Enter);
    rig.bar->readyRow()->offloadButton()->click();
    EXPECT_EQ(rig.starts.count(), 0);

    rig.set([](OffloadBarState &s) { s.blocker.reset(); });
    QTest::keyClick(&rig.window, Qt::Key_Return);
    EXPECT_EQ(rig.starts.count(), 1);
}

TEST(ReadyRow, ABarBuiltBeforeItsWindowJoinsTheThemeStillTakesAPressOnceTheMomentIsOver)
{
    // The row comes in showing a session while its window still reads another clock; the moment it waits must end on
    // the clock the window then runs on.
    OffloadBarModel model;
    model.setState(sessionState(Phase::ready));
    QWidget window;
    auto *bar = new OffloadBar(model, &window);
    window.resize(1080, 220);
    bar->resize(1080, 220);
    FrozenTheme frozen;
    frozen.attach(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, HangLimit::msecs));
    frozen.run(1.0);
    EXPECT_TRUE(bar->readyRow()->offloadButton()->isEnabled());
}

TEST(ProgressRow, FiguresStageAndFileForEachSnapshot)
{
    FrozenTheme theme;
    BarRig rig;
    theme.attach(rig.window);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    rig.set([&](OffloadBarState &s) {
        s = sessionState(Phase::running);
        s.startedAt = start;
    });
    ASSERT_EQ(rig.bar->row(), OffloadBar::Row::progress);
    ProgressRow *row = rig.bar->progressRow();
    ASSERT_NE(row, nullptr);
    QDateTime now = start;
    row->setClock([&] { return now; });

    struct Case
    {
        OffloadProgress progress;
        double elapsed;
        QString stage;
        QString figures;
    };
    const Case cases[] = {
        // Before the run's first figures: none.
        {progressOf(0, 0, 0, 0, false, QString()), 5, QStringLiteral("Copying"), QString()},
        {progressOf(0, 10, 900, 3'000'000'000), 1.5, QStringLiteral("Copying"),
         QStringLiteral("0% · 1 of 10 · 900 bytes of 3 GB · Estimating time…")},
        {progressOf(2, 10, 1'200'000'000, 3'000'000'000, true), 160, QStringLiteral("Verifying"),
         QStringLiteral("40% · 3 of 10 · 1.2 GB of 3 GB · About 4 min left")},
        {progressOf(9, 10, 999, 1000), 20, QStringLiteral("Copying"),
         QStringLiteral("99% · 10 of 10 · 999 bytes of 1 KB · Less than a minute left")},
        {progressOf(10, 10, 1000, 1000), 0, QStringLiteral("Copying"),
         QStringLiteral("100% · 10 of 10 · 1 KB of 1 KB · Almost done")},
    };
    for (const Case &c : cases) {
        now = start.addMSecs(qint64(c.elapsed * 1000));
        rig.model.setProgress(c.progress);
        theme.run(2.0); // past the roll and its rest
        EXPECT_EQ(row->stageText(), c.stage);
        EXPECT_EQ(row->figuresText(), c.figures);
        EXPECT_EQ(row->stageIcon()->symbolName(), c.progress.isVerifying ? QStringLiteral("checkmark.shield.fill")
                                                                         : QStringLiteral("arrow.down.circle.fill"));
        EXPECT_EQ(row->stageIcon()->isPulsing(), c.progress.isVerifying);
        EXPECT_EQ(row->fileLabel()->text(), c.progress.currentFile);
    }
    EXPECT_EQ(row->figuresGroup()->accessibleName(), QStringLiteral("Offload progress"));
    EXPECT_EQ(row->figuresGroup()->accessibleDescription(),
              QStringLiteral("100 percent. File 10 of 10. 1 KB of 1 KB. Almost done"));
    EXPECT_EQ(row->height(), ProgressRow::rowHeight);
    // The strip follows the bytes.
    EXPECT_TRUE(rig.bar->isStripShown());
    EXPECT_DOUBLE_EQ(rig.bar->strip()->input().progress, 1.0);
    EXPECT_FALSE(rig.bar->strip()->input().stopped);
}

// As the bytes move on, the percent, the file count and the bytes roll to their new digits on a spring that settles
// within a second; a figure that did not change stays still. With reduced motion the new figures are there at once.
TEST(ProgressRow, TheFiguresRollToTheirNewDigitsUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        BarRig rig;
        rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
        theme.show(rig.window);
        rig.model.setProgress(progressOf(1, 10, 100, 1000));
        ProgressRow *row = rig.bar->progressRow();
        ASSERT_NE(row, nullptr);
        const QList<RollingLabel *> figures = row->rollingFigures();
        ASSERT_EQ(figures.size(), 3);
        theme.run(1.5);

        struct Step
        {
            const char *what;
            OffloadProgress progress;
            QList<bool> rolls; // percent, file count, bytes
        };
        const Step steps[] = {
            {"every figure moves", progressOf(2, 10, 300, 1000), {true, true, true}},
            {"only the bytes move", progressOf(2, 10, 301, 1000), {false, false, true}},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            rig.model.setProgress(step.progress);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(figures[i]->rollProgress(), step.rolls[i] && !reduced ? 0.0 : 1.0) << i;
            theme.run(0.15);
            for (int i = 0; i < 3; ++i)
                if (step.rolls[i] && !reduced) {
                    EXPECT_GT(figures[i]->rollProgress(), 0.2) << i;
                    EXPECT_LT(figures[i]->rollProgress(), 1.0) << i;
                }
            theme.run(0.6);
            for (RollingLabel *figure : figures)
                EXPECT_EQ(figure->rollProgress(), 1.0);
            theme.run(ProgressRow::figureRest + 0.1);
        }
        EXPECT_EQ(figures[0]->text(), QStringLiteral("30%"));
    }
}

// Whether every text a rolling figure draws now fits its label: the one coming in and the one leaving.
::testing::AssertionResult wholeIn(const RollingLabel &label)
{
    const QFontMetrics metrics(label.font());
    for (const QString &text : {label.text(), label.leavingText()}) {
        if (metrics.horizontalAdvance(text) > label.contentsRect().width())
            return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" is cut in a label "
                                                 << label.contentsRect().width() << " wide";
    }
    return ::testing::AssertionSuccess();
}

// On a fast copy progress comes far faster than a reader can follow. The percent, the file count and the bytes take
// a new value together in one roll, land on it whole, and then stand still for a rest before they take the newest one,
// so that most frames show figures at rest; the last snapshot's figures come once the rest is over.
TEST(ProgressRow, OnAFastCopyTheFiguresRollTogetherAndRestBetweenValues)
{
    FrozenTheme theme;
    BarRig rig;
    rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
    theme.show(rig.window);
    const qint64 total = 16'000'000;
    rig.model.setProgress(progressOf(0, 3000, 0, total));
    theme.run(1.0);
    ProgressRow *row = rig.bar->progressRow();
    ASSERT_NE(row, nullptr);
    const QList<RollingLabel *> figures = row->rollingFigures();

    // A snapshot every other frame for eight seconds, as the thinned-out progress of thousands of small files comes.
    int rollingFrames = 0;
    int rolls = 0;
    int stillFrames = 0;
    int shortestRest = 1000;
    qint64 done = 0;
    const int frames = 8 * 60;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 2 == 0) {
            done += 5333 * 11;
            rig.model.setProgress(progressOf(done / 5333, 3000, done, total));
        }
        const bool wasRolling = figures[2]->isRolling();
        theme.step(1.0 / 60);
        QApplication::processEvents();
        const bool rolling = figures[2]->isRolling();
        for (RollingLabel *figure : figures) {
            EXPECT_TRUE(wholeIn(*figure)) << "frame " << frame;
            // The three move as one: none rolls apart from the bytes, which change with every value.
            if (figure->isRolling()) {
                EXPECT_TRUE(rolling) << "frame " << frame;
            }
        }
        if (rolling) {
            ++rollingFrames;
            if (!wasRolling) {
                ++rolls;
                if (rolls > 1)
                    shortestRest = std::min(shortestRest, stillFrames);
                stillFrames = 0;
            }
        } else {
            ++stillFrames;
        }
    }
    EXPECT_GE(rolls, 3) << "the figures stopped following the copy";
    EXPECT_LE(rollingFrames, frames / 2) << "the figures were rolling in most frames";
    EXPECT_GE(shortestRest, int(ProgressRow::figureRest * 60) - 2) << "the figures rested too briefly";

    theme.run(ProgressRow::figureRest + 1.0);
    for (RollingLabel *figure : figures)
        EXPECT_FALSE(figure->isRolling());
    EXPECT_EQ(figures[0]->text(), row->figures().percentText());
    EXPECT_EQ(figures[1]->text(), row->figures().fileCount());
    EXPECT_EQ(figures[2]->text(), row->figures().bytes);
}

// The figures stand in fixed places: a time left that changes width ("Less than a minute left", "About 2 min left")
// moves no figure beside it, and neither does a count gaining a digit or bytes getting shorter; a shorter bytes text
// keeps room for the longer one while it leaves, so neither is cut.
TEST(ProgressRow, TheFiguresStandInFixedPlaces)
{
    FrozenTheme theme;
    BarRig rig;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    rig.set([&](OffloadBarState &s) {
        s = sessionState(Phase::running);
        s.startedAt = start;
    });
    theme.show(rig.window);
    ProgressRow *row = rig.bar->progressRow();
    ASSERT_NE(row, nullptr);
    QDateTime now = start;
    row->setClock([&] { return now; });
    const qint64 total = 300'000'000;
    rig.model.setProgress(progressOf(8, 3000, 100'000'000, total));
    theme.run(2.0);
    const QList<RollingLabel *> figures = row->rollingFigures();
    const auto rightEdges = [&] {
        QList<int> edges;
        for (RollingLabel *figure : figures)
            edges.append(figure->mapTo(&rig.window, QPoint(figure->width(), 0)).x());
        return edges;
    };

    struct Step
    {
        qint64 filesDone;
        qint64 bytesDone;
        int elapsed;
        const char *timeLeft;
    };
    const Step steps[] = {
        {8, 101'000'000, 20, "Less than a minute left"},
        {9, 102'000'000, 60, "About 2 min left"},
        {9, 103'000'000, 20, "Less than a minute left"},
        {10, 104'000'000, 60, "About 2 min left"},
        {99, 150'000'000, 30, "Less than a minute left"},
    };
    QList<int> edges;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.timeLeft);
        now = start.addSecs(step.elapsed);
        rig.model.setProgress(progressOf(step.filesDone, 3000, step.bytesDone, total));
        for (int frame = 0; frame < 120; ++frame) {
            theme.step(1.0 / 60);
            QApplication::processEvents();
            for (RollingLabel *figure : figures)
                EXPECT_TRUE(wholeIn(*figure)) << "frame " << frame;
            if (edges.isEmpty())
                edges = rightEdges();
            // A bytes text rolling past one of another width may still nudge the figures before it by a few
            // points; nothing moves by a word's width.
            const QList<int> now = rightEdges();
            for (qsizetype i = 0; i < now.size(); ++i)
                EXPECT_NEAR(now.at(i), edges.at(i), 3) << "figure " << i << ", frame " << frame;
        }
        EXPECT_EQ(row->figuresText().section(QStringLiteral(" · "), 3), QString::fromUtf8(step.timeLeft));
    }
}

// The progress row rises as the run starts, a moment before the run's first figures arrive: until they do it shows
// none (no "1 of 0", no "Zero KB of Zero KB"), and the run's own then show at once, without a roll.
TEST(ProgressRow, TheRowRisesWithNoFiguresUntilTheRunsOwn)
{
    for (const AppAppearance appearance : {AppAppearance::light, AppAppearance::dark}) {
        FrozenTheme theme(ThemeID::standard, appearance);
        BarRig rig;
        rig.set([](OffloadBarState &s) { s = sessionState(Phase::ready); });
        theme.show(rig.window);
        theme.run(0.5);
        rig.set([](OffloadBarState &s) { s.phase = Phase::running; });
        ProgressRow *row = rig.bar->progressRow();
        ASSERT_NE(row, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            theme.step(1.0 / 60);
            QApplication::processEvents();
            EXPECT_FALSE(row->figuresGroup()->isVisible()) << "frame " << frame;
            EXPECT_EQ(row->figuresText(), QString());
            EXPECT_EQ(row->fileLabel()->text(), QString());
            EXPECT_EQ(row->stageText(), QStringLiteral("Copying"));
        }
        rig.model.setProgress(progressOf(0, 12, 0, 48'000'000, false, QStringLiteral("MVI_0001.MP4")));
        QApplication::processEvents();
        EXPECT_TRUE(row->figuresGroup()->isVisible());
        EXPECT_EQ(row->figuresText(), QStringLiteral("0% · 1 of 12 · Zero KB of 48 MB · Estimating time…"));
        EXPECT_EQ(row->fileLabel()->text(), QStringLiteral("MVI_0001.MP4"));
        for (const RollingLabel *figure : row->rollingFigures())
            EXPECT_FALSE(figure->isRolling()) << figure->text().toStdString();
        theme.run(0.5);
    }
}

TEST(ProgressRow, ALongFileNameGivesWayAndTheSameSnapshotRedrawsNothing)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
    rig.show();
    ProgressRow *row = rig.bar->progressRow();
    const QString longName = QString(300, u'x') + QStringLiteral(".MOV");
    rig.model.setProgress(progressOf(1, 4, 100, 1000, false, longName));
    QTest::qWait(0);
    EXPECT_TRUE(row->fileLabel()->shownText().contains(QChar(0x2026)));
    EXPECT_EQ(row->fileLabel()->text(), longName);
    EXPECT_LE(row->figuresGroup()->geometry().right(), row->cancelButton()->geometry().left());
    EXPECT_GE(row->figuresGroup()->width(), row->figuresGroup()->sizeHint().width());

    const int before = row->redraws();
    rig.model.setProgress(progressOf(1, 4, 100, 1000, false, longName));
    rig.model.setState(rig.model.state());
    EXPECT_EQ(row->redraws(), before);
}

TEST(ProgressRow, EscapeAndCancelBothCancelTheRun)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
    rig.show();
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    EXPECT_EQ(rig.cancels.count(), 1);
    rig.bar->progressRow()->cancelButton()->click();
    EXPECT_EQ(rig.cancels.count(), 2);
    // Return does not start anything while a run is under way.
    QTest::keyClick(&rig.window, Qt::Key_Return);
    EXPECT_EQ(rig.starts.count(), 0);
}

// The result row comes whole from its first frame: "Format Card…" has its own place beside "Eject Card", at its own
// size, before anything is drawn, and the row stands above the wagon strip, not under it.
TEST(CompletionRow, FormatCardHasItsPlaceFromTheRowsFirstFrame)
{
    for (const AppAppearance appearance : {AppAppearance::light, AppAppearance::dark}) {
        FrozenTheme theme(ThemeID::standard, appearance);
        FakeMainWindowModel windowModel;
        windowModel.selectMounted({QStringLiteral("/media/u/A"), QStringLiteral("A"), QStringLiteral("1234-ABCD")});
        BarRig rig;
        rig.bar->setFormatViews([&windowModel] {
            return std::pair<QWidget *, QWidget *>(new FormatStatusLine(windowModel),
                                                   new FormatCardButton(windowModel));
        });
        rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
        theme.show(rig.window);
        rig.model.setProgress(progressOf(11, 12, 900, 1000));
        theme.run(0.5);
        rig.set([](OffloadBarState &s) {
            s.phase = Phase::finished;
            s.summary = OffloadSummary{12, 0, 0, false, {}};
        });
        // What the first frame draws is the row as it stands now, before any event is handled.
        CompletionRow *row = rig.bar->completionRow();
        ASSERT_NE(row, nullptr);
        auto *format = row->findChild<FormatCardButton *>();
        auto *eject = row->findChild<QPushButton *>(QStringLiteral("ejectButton"));
        ASSERT_TRUE(format && eject);
        const auto inBar = [&rig](const QWidget *w) { return QRect(w->mapTo(rig.bar, QPoint()), w->size()); };
        EXPECT_TRUE(format->button()->isVisibleTo(rig.bar));
        EXPECT_FALSE(inBar(format->button()).intersects(inBar(eject)))
            << "Format Card… at x " << inBar(format->button()).x() << ", " << format->button()->width()
            << " wide, over Eject Card at x " << inBar(eject).x();
        EXPECT_EQ(format->button()->width(), format->button()->sizeHint().width());
        EXPECT_LE(inBar(format).bottom(), inBar(row).bottom());
        EXPECT_TRUE(rig.bar->rect().contains(inBar(row)));
        theme.run(1.0);
    }
}

TEST(CompletionRow, TitleSymbolCountLineAndButtonsForEachEnding)
{
    struct Case
    {
        OffloadSummary summary;
        QString title;
        QString symbol; // empty: the drawn check mark
        QString countLine;
        bool problems;
        bool arrived;
    };
    const Case cases[] = {
        {{12, 3, 0, false, {}}, QStringLiteral("Offload Complete"), QString(),
         QStringLiteral("12 copied · 3 skipped · 0 failed"), false, true},
        {{4, 0, 0, true, {}}, QStringLiteral("Offload Cancelled"), QStringLiteral("xmark.octagon.fill"),
         QStringLiteral("4 copied · 0 skipped · 0 failed"), false, false},
        {{4, 0, 1, true, {QStringLiteral("DCIM/a.jpg: gone")}}, QStringLiteral("Offload Cancelled"),
         QStringLiteral("xmark.octagon.fill"), QStringLiteral("4 copied · 0 skipped · 1 failed"), true, false},
        {{5, 0, 2, false, {QStringLiteral("a: x"), QStringLiteral("b: y")}}, QStringLiteral("Finished with Problems"),
         QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("5 copied · 0 skipped · 2 failed"), true, false},
        {{5, 0, 2, false, {}}, QStringLiteral("Finished with Problems"), QStringLiteral("exclamationmark.triangle.fill"),
         QStringLiteral("5 copied · 0 skipped · 2 failed"), false, false},
        {{0, 7, 0, false, {}}, QStringLiteral("Offload Complete"), QStringLiteral("checkmark.circle.fill"),
         QStringLiteral("0 copied · 7 skipped · 0 failed"), false, false},
        {{1250, 0, 0, false, {}}, QStringLiteral("Offload Complete"), QString(),
         QStringLiteral("1250 copied · 0 skipped · 0 failed"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.countLine.toStdString());
        BarRig rig;
        rig.set([&](OffloadBarState &s) {
            s = sessionState(Phase::finished);
            s.summary = c.summary;
        });
        rig.show();
        ASSERT_EQ(rig.bar->row(), OffloadBar::Row::completion);
        CompletionRow *row = rig.bar->completionRow();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->title(), c.title);
        EXPECT_EQ(row->countLine(), c.countLine);
        if (c.symbol.isEmpty()) {
            EXPECT_NE(row->checkmark(), nullptr);
            EXPECT_EQ(row->resultSymbol(), nullptr);
        } else {
            ASSERT_NE(row->resultSymbol(), nullptr);
            EXPECT_EQ(row->resultSymbol()->symbolName(), c.symbol);
            EXPECT_EQ(row->checkmark(), nullptr);
            EXPECT_EQ(row->burst(), nullptr);
        }
        EXPECT_EQ(row->problemsButton()->isVisible(), c.problems);
        EXPECT_TRUE(row->showInFilesButton()->isEnabled());
        EXPECT_EQ(rig.bar->strip()->input().arrived, c.arrived);
        EXPECT_EQ(rig.bar->strip()->input().stopped, !c.arrived);
        EXPECT_TRUE(rig.bar->isStripShown());
    }
}

TEST(CompletionRow, EjectingEjectedAndAFailedEjectShowInTheRow)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::finished);
        s.summary = OffloadSummary{2, 0, 0, false, {}};
    });
    rig.show();
    CompletionRow *row = rig.bar->completionRow();
    QPushButton *eject = row->ejectButton();
    EXPECT_EQ(eject->text(), QStringLiteral("Eject Card"));
    EXPECT_TRUE(eject->isEnabled());
    eject->click();
    EXPECT_EQ(rig.ejects.count(), 1);

    rig.set([](OffloadBarState &s) { s.isEjecting = true; });
    EXPECT_FALSE(eject->isEnabled());

    // The error names the card as typed; it wins over the ejected note once the card is pulled.
    const QString error = QStringLiteral("Couldn’t eject <b>EOS R5</b>: target is busy");
    rig.set([&](OffloadBarState &s) {
        s.isEjecting = false;
        s.ejectError = error;
    });
    EXPECT_TRUE(eject->isEnabled());
    EXPECT_EQ(row->countLine(), QStringLiteral("2 copied · 0 skipped · 0 failed — ") + error);
    rig.set([](OffloadBarState &s) { s.cardRemoved = true; });
    EXPECT_EQ(row->countLine(), QStringLiteral("2 copied · 0 skipped · 0 failed — ") + error);
    EXPECT_EQ(eject->text(), QStringLiteral("Ejected"));
    EXPECT_FALSE(eject->isEnabled());

    rig.set([](OffloadBarState &s) { s.ejectError.reset(); });
    EXPECT_EQ(row->countLine(), QStringLiteral("2 copied · 0 skipped · 0 failed — card ejected, safe to remove"));

    // No destination: nothing to show.
    rig.set([](OffloadBarState &s) { s.destinationPath.reset(); });
    EXPECT_FALSE(row->showInFilesButton()->isEnabled());
    rig.set([](OffloadBarState &s) { s.destinationPath = QStringLiteral("/d"); });
    row->showInFilesButton()->click();
    EXPECT_EQ(rig.reveals.count(), 1);
}

// The outcome of a format started from the row, in the row: the card's name and the system's failure exactly as they
// came, never read as markup.
TEST(CompletionRow, TheFormatResultNamesTheCardAndTheFailureAsPlainText)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::finished);
        s.summary = OffloadSummary{2, 0, 0, false, {}};
    });
    rig.show();
    CompletionRow *row = rig.bar->completionRow();
    EXPECT_TRUE(row->formatResult()->isHidden());

    rig.set([](OffloadBarState &s) {
        s.formatState = FormatState::formattedCard(QStringLiteral("<b>X</b>\n<img src=x>"));
    });
    EXPECT_TRUE(row->formatResult()->isVisible());
    for (const QLabel *label : row->formatResult()->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->formatResult()->text(),
              QStringLiteral("“<b>X</b>\n<img src=x>” was formatted and is ready for your camera."));

    rig.set([](OffloadBarState &s) {
        s.formatState = FormatState::failedWith(QStringLiteral("Couldn’t format <i>X</i>: device busy"));
    });
    EXPECT_EQ(row->formatResult()->text(), QStringLiteral("Couldn’t format <i>X</i>: device busy"));

    rig.set([](OffloadBarState &s) { s.formatState = FormatState::formattingCard(QStringLiteral("X")); });
    EXPECT_TRUE(row->formatResult()->isHidden());
}

TEST(CompletionRow, EjectWithNoSelectedCardDoesNothing)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::finished);
        s.summary = OffloadSummary{2, 0, 0, false, {}};
        s.hasSelectedCard = false;
    });
    rig.bar->completionRow()->ejectButton()->click();
    EXPECT_EQ(rig.ejects.count(), 0);
}

// When a run starts, the progress row rises from the bar's bottom edge as it fades in while the ready row it replaces
// sinks to that edge as it fades out, and the wagon strip comes up from 24 points below, all on the bar's 0.4-second
// ease-out; the completion row replaces the progress row the same way, and Done sends the strip back down. With
// reduced motion they only fade, over 0.2 seconds.
TEST(OffloadBar, RowsRiseFromTheBottomEdgeAndTheStripFromBelowUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme frozen(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        BarRig rig;
        rig.showReady(frozen);
        EXPECT_EQ(rig.bar->stripEntrance(), (std::pair<double, qreal>(0, 0))) << "no strip before the run";

        const QWidget *readyRow = rig.bar->readyRow();
        const int readyTravel = rig.bar->height() - readyRow->parentWidget()->y();
        rig.set([](OffloadBarState &s) { s.phase = Phase::running; });
        const double time = reduced ? 0.2 : 0.4;
        const auto [rowOpacity, rowOffset] = rig.bar->rowEntrance();
        const auto [stripOpacity, stripOffset] = rig.bar->stripEntrance();
        EXPECT_EQ(rowOpacity, 0.0);
        EXPECT_EQ(stripOpacity, 0.0);
        EXPECT_EQ(rig.bar->rowExit(), (std::pair<double, qreal>(1, 0))) << "the ready row leaves from its place";
        if (reduced) {
            EXPECT_EQ(rowOffset, 0.0);
            EXPECT_EQ(stripOffset, 0.0);
        } else {
            EXPECT_GE(rowOffset, rig.bar->progressRow()->height()) << "the row starts below the bar's bottom edge";
            EXPECT_EQ(stripOffset, OffloadBar::stripTravel);
        }
        frozen.run(time / 2);
        for (const auto &[opacity, offset] : {rig.bar->rowEntrance(), rig.bar->stripEntrance()}) {
            EXPECT_GT(opacity, 0.3);
            EXPECT_LT(opacity, 1.0);
            EXPECT_EQ(offset > 0, !reduced);
            EXPECT_LT(offset, reduced ? 1.0 : rowOffset);
        }
        const auto [exitOpacity, exitOffset] = rig.bar->rowExit();
        EXPECT_GT(exitOpacity, 0.0);
        EXPECT_LT(exitOpacity, 0.7);
        EXPECT_EQ(exitOffset > 0, !reduced) << "the ready row sinks";
        EXPECT_LT(exitOffset, reduced ? 1.0 : readyTravel);
        frozen.run(time / 2);
        EXPECT_EQ(rig.bar->rowEntrance(), (std::pair<double, qreal>(1, 0)));
        EXPECT_EQ(rig.bar->stripEntrance(), (std::pair<double, qreal>(1, 0)));
        EXPECT_EQ(rig.bar->rowExit(), (std::pair<double, qreal>(0, 0))) << "the ready row has gone";

        rig.set([](OffloadBarState &s) {
            s.phase = Phase::finished;
            s.summary = OffloadSummary{3, 0, 0, false, {}};
        });
        EXPECT_EQ(rig.bar->rowExit().first, 1.0) << "the progress row leaves as the completion row comes";
        frozen.run(time / 2);
        EXPECT_GT(rig.bar->rowExit().first, 0.0);
        EXPECT_LT(rig.bar->rowExit().first, 0.7);
        frozen.run(time / 2);
        EXPECT_EQ(rig.bar->rowExit(), (std::pair<double, qreal>(0, 0)));
        rig.bar->done();
        frozen.run(time / 2);
        const auto [leaving, down] = rig.bar->stripEntrance();
        EXPECT_GT(leaving, 0.0);
        EXPECT_LT(leaving, 0.7);
        EXPECT_EQ(down > 0, !reduced) << "the strip leaves downward";
        frozen.run(time / 2);
        EXPECT_FALSE(rig.bar->strip()->isVisible());
    }
}

TEST(OffloadBar, DonePressedTwiceLetsTheStripLeaveAndFinishesOnce)
{
    FrozenTheme frozen;
    BarRig rig;
    frozen.attach(rig.window);
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::running);
    });
    rig.show();
    frozen.run(0.5);
    EXPECT_TRUE(rig.bar->strip()->isVisible());
    EXPECT_EQ(rig.bar->strip()->height(), WagonStrip::stripHeight);

    rig.set([](OffloadBarState &s) {
        s.phase = Phase::finished;
        s.summary = OffloadSummary{3, 0, 0, false, {}};
    });
    CompletionRow *row = rig.bar->completionRow();
    ASSERT_NE(row, nullptr);
    row->doneButton()->click();
    QTest::keyClick(&rig.window, Qt::Key_Return);
    row->doneButton()->click();
    EXPECT_TRUE(rig.bar->isDismissing());
    EXPECT_EQ(rig.finishes.count(), 0); // the strip leaves first, the row stays
    EXPECT_EQ(rig.bar->row(), OffloadBar::Row::completion);
    frozen.run(0.2);
    EXPECT_TRUE(rig.bar->strip()->isVisible()); // on its way out

    frozen.run(0.5);
    EXPECT_FALSE(rig.bar->strip()->isVisible());
    EXPECT_EQ(rig.finishes.count(), 1);
    row->doneButton()->click();
    frozen.run(0.5);
    EXPECT_EQ(rig.finishes.count(), 1);

    // The model drops the session: the no-session row, without a strip.
    rig.set([](OffloadBarState &s) {
        s = {};
        s.blocker = QStringLiteral("Scanning card…");
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rig.bar->row(), OffloadBar::Row::ready);
    EXPECT_EQ(rig.bar->readyRow()->statusLine()->text(), QStringLiteral("Scanning card…"));
    EXPECT_FALSE(rig.bar->isDismissing());
    EXPECT_FALSE(rig.bar->isStripShown());
}

TEST(OffloadBar, DoneBeforeTheRunHasFinishedDoesNothing)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
    rig.bar->done();
    EXPECT_FALSE(rig.bar->isDismissing());
    EXPECT_EQ(rig.finishes.count(), 0);
}

TEST(OffloadBar, ASessionReplacedWhileItsStripLeavesShowsTheStripAgainOnceItRuns)
{
    FrozenTheme frozen;
    BarRig rig;
    frozen.attach(rig.window);
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::finished);
        s.summary = OffloadSummary{1, 0, 0, false, {}};
    });
    rig.show();
    rig.bar->done();
    ASSERT_TRUE(rig.bar->isDismissing());
    // Another session object takes its place directly, ready and then running.
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::ready);
        s.sessionID = QUuid::createUuid();
    });
    EXPECT_FALSE(rig.bar->isDismissing());
    rig.set([](OffloadBarState &s) { s.phase = Phase::running; });
    frozen.run(0.5);
    EXPECT_TRUE(rig.bar->strip()->isVisible());
    EXPECT_EQ(rig.bar->row(), OffloadBar::Row::progress);
}

TEST(FailureList, LinesAsTypedWrappedSelectableAndScrolling)
{
    QStringList lines{QStringLiteral("DCIM/<b>A</b>.JPG: The copy’s checksum differs from the card’s."),
                      QStringLiteral("PRIVATE/") + QString(40, u'x') + QStringLiteral("/clip.mov: ")
                          + QStringLiteral("a long reason that cannot fit on one line of four hundred points at all")};
    for (int i = 0; i < 30; ++i)
        lines.append(QStringLiteral("DCIM/IMG_%1.CR3: No space left on device").arg(i));
    FailureList list(lines);
    list.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.size(), QSize(420, 220));
    EXPECT_EQ(list.lines(), lines);
    const QList<SymbolLabel *> rows = list.widget()->findChildren<SymbolLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), lines.size());
    EXPECT_EQ(rows[0]->label()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(rows[0]->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(rows[1]->label()->wordWrap());
    EXPECT_GT(rows[1]->label()->height(), rows[0]->label()->height());
    EXPECT_EQ(rows[0]->symbolName(), QStringLiteral("exclamationmark.circle"));
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0);

    FailureList empty({});
    EXPECT_EQ(empty.size(), QSize(420, 220));
    EXPECT_TRUE(empty.lines().isEmpty());
}

TEST(CompletionRow, ShowProblemsOpensTheFailureLines)
{
    BarRig rig;
    rig.set([](OffloadBarState &s) {
        s = sessionState(Phase::finished);
        s.summary = OffloadSummary{1, 0, 1, false, {QStringLiteral("DCIM/a.jpg: gone")}};
    });
    rig.show();
    CompletionRow *row = rig.bar->completionRow();
    row->problemsButton()->click();
    ASSERT_NE(row->problemsPopover(), nullptr);
    auto *list = qobject_cast<FailureList *>(row->problemsPopover()->content());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->lines(), QStringList{QStringLiteral("DCIM/a.jpg: gone")});
    row->problemsPopover()->close();
}

TEST(OffloadBar, ReducedMotionShowsResultsAtOnceWithoutBurstPulseOrBounce)
{
    DesktopAppearance reduced;
    reduced.reducedMotion = true;
    FrozenTheme frozen(ThemeID::standard, AppAppearance::light, reduced);
    BarRig rig;
    frozen.attach(rig.window);
    rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
    rig.show();
    rig.model.setProgress(progressOf(1, 3, 10, 30, true));
    EXPECT_FALSE(rig.bar->progressRow()->stageIcon()->isPulsing());
    EXPECT_TRUE(rig.bar->strip()->input().reduceMotion);

    rig.set([](OffloadBarState &s) {
        s.phase = Phase::finished;
        s.summary = OffloadSummary{3, 0, 0, false, {}};
    });
    CompletionRow *row = rig.bar->completionRow();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->checkmark(), nullptr);
    EXPECT_EQ(row->burst(), nullptr);
    EXPECT_EQ(row->glow(), 1.0);
    EXPECT_EQ(row->countText()->text(), QStringLiteral("3 copied · 0 skipped · 0 failed"));

    // Done with reduced motion still lets the strip go first, over 0.2 seconds, and finishes once.
    row->doneButton()->click();
    EXPECT_EQ(rig.finishes.count(), 0);
    frozen.run(0.3);
    EXPECT_EQ(rig.finishes.count(), 1);
}

// A clean finish plays its entrance on the theme's clock: the glow behind the check rises on a 0.6-second ease-out,
// the burst fires after a tenth of a second and has gone by 0.85 seconds, the disc pops as the tick draws itself
// between 0.22 and 0.62 seconds, and the copied count counts up from nothing over 0.8 seconds.
TEST(CompletionRow, ACleanFinishGlowsBurstsDrawsItsCheckAndCountsUp)
{
    FrozenTheme frozen;
    BarRig rig;
    frozen.attach(rig.window);
    rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
    rig.show();
    frozen.run(1.0);
    rig.set([](OffloadBarState &s) {
        s.phase = Phase::finished;
        s.summary = OffloadSummary{12, 3, 0, false, {}};
    });
    CompletionRow *row = rig.bar->completionRow();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->checkmark(), nullptr);
    ASSERT_NE(row->burst(), nullptr);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(row->isVisible());
    const auto counted = [row] { return row->countText()->text().section(u' ', 0, 0).toDouble(); };
    const std::vector<Trace> t =
        follow(frozen, 0.3, {[row] { return row->glow(); }, [row] { return row->burst()->progress(); },
                             [row] { return row->checkmark()->drawnFraction(); }, counted});
    const Trace &glow = t[0], &burst = t[1], &tick = t[2], &count = t[3];
    EXPECT_EQ(glow.first, 0.0);
    EXPECT_GT(glow.last, 0.5);
    EXPECT_LT(glow.last, 1.0);
    EXPECT_EQ(burst.first, 0.0);
    EXPECT_GT(burst.last, 0.0);
    EXPECT_LT(burst.last, 1.0);
    EXPECT_EQ(tick.first, 0.0);
    EXPECT_GT(tick.last, 0.0);
    EXPECT_LT(tick.last, 1.0);
    EXPECT_EQ(count.first, 0.0);
    EXPECT_GT(count.last, 1.0);
    EXPECT_LT(count.last, 12.0);
    EXPECT_EQ(row->checkmark()->discScale() != 1.0, true) << "the disc has not popped yet";

    frozen.run(0.6);
    EXPECT_EQ(row->glow(), 1.0);
    EXPECT_EQ(row->burst()->progress(), 1.0);
    EXPECT_EQ(row->checkmark()->drawnFraction(), 1.0);
    EXPECT_EQ(row->countText()->text(), QStringLiteral("12 copied · 3 skipped · 0 failed"));
    frozen.run(1.0);
    EXPECT_EQ(row->checkmark()->discScale(), 1.0);
}

// A finish that is not clean bounces its symbol once, on the theme's clock: it stands still for the first 0.15
// seconds, springs up to about 1.22 and settles back at rest. With reduced motion it never moves.
TEST(CompletionRow, AResultSymbolBouncesOnceAfterAPause)
{
    struct Case
    {
        OffloadSummary summary;
        bool reduced;
    };
    const Case cases[] = {
        {{4, 0, 0, true, {}}, false},
        {{5, 0, 2, false, {QStringLiteral("a: x"), QStringLiteral("b: y")}}, false},
        {{5, 0, 2, false, {QStringLiteral("a: x"), QStringLiteral("b: y")}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(motionName(c.reduced));
        FrozenTheme frozen(ThemeID::standard, AppAppearance::light, withMotion(c.reduced));
        BarRig rig;
        frozen.attach(rig.window);
        rig.set([](OffloadBarState &s) { s = sessionState(Phase::running); });
        rig.show();
        frozen.run(1.0);
        rig.set([&](OffloadBarState &s) {
            s.phase = Phase::finished;
            s.summary = c.summary;
        });
        CompletionRow *row = rig.bar->completionRow();
        ASSERT_NE(row, nullptr);
        SymbolIcon *symbol = row->resultSymbol();
        ASSERT_NE(symbol, nullptr);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(row->isVisible());

        // Eight frames in is 0.133 seconds: still inside the pause.
        const std::vector<Trace> t = follow(frozen, 0.5, {[symbol] { return symbol->bounceScale(); }}, 8.0 / 60.0);
        const Trace &scale = t[0];
        EXPECT_EQ(scale.first, 1.0);
        EXPECT_EQ(scale.at, 1.0) << "the bounce started before its pause was over";
        if (c.reduced) {
            EXPECT_EQ(scale.highest, 1.0);
        } else {
            EXPECT_GT(scale.highest, 1.2);
            EXPECT_LE(scale.highest, 1.22 + 1e-9);
        }
        frozen.run(1.5);
        EXPECT_EQ(symbol->bounceScale(), 1.0);
    }
}

// A run that filled the disk ends: on every frame of the change, sampled on the frozen clock, the progress row going
// and the completion row coming are never drawn over each other. With motion, the progress row still shows above the
// completion row as it rises; with reduced motion, it has gone once the completion row fades in.
TEST(OffloadBar, TheRowGoingAndTheRowComingAreNeverDrawnOverEachOther)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme frozen(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        BarRig rig;
        rig.showReady(frozen);
        rig.set([](OffloadBarState &s) { s.phase = Phase::running; });
        rig.model.setProgress(progressOf(2, 3, 200, 300));
        frozen.run(0.5);
        rig.set([](OffloadBarState &s) {
            s.phase = Phase::finished;
            s.summary = OffloadSummary{2, 0, 1, false, {QStringLiteral("IMG_3.JPG: The destination disk is full.")}};
        });
        ASSERT_NE(rig.bar->completionRow(), nullptr);
        const QWidget *coming = rig.bar->completionRow()->parentWidget();
        int bothShown = 0;
        for (int frame = 0; frame <= 36; ++frame) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const auto *going = rig.bar->findChild<Snapshot *>(QStringLiteral("leavingRow"));
            const QRect goingShown = going ? going->shownRect() : QRect();
            const auto [opacity, offset] = rig.bar->rowEntrance();
            const QRect comingShown =
                opacity > 0 ? coming->geometry().translated(0, int(std::floor(offset))) : QRect();
            EXPECT_FALSE(goingShown.intersects(comingShown))
                << "frame " << frame << ": the progress row drawn over " << goingShown.top() << "–"
                << goingShown.bottom() << ", the completion row at " << opacity << " over " << comingShown.top()
                << "–" << comingShown.bottom();
            bothShown += !goingShown.isEmpty() && !comingShown.isEmpty() ? 1 : 0;
            frozen.step(1.0 / 60);
        }
        EXPECT_EQ(bothShown > 0, !reduced) << "the progress row never showed as the completion row rose";
        EXPECT_EQ(rig.bar->rowEntrance(), (std::pair<double, qreal>(1, 0)));
        EXPECT_EQ(rig.bar->rowExit(), (std::pair<double, qreal>(0, 0)));
    }
}
