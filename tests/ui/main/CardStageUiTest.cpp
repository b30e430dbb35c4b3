#include "ui/main/models/CardListModel.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ContentView.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/InsertCardPrompt.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SymbolIcon.h"
#include "ui/theme/HoverLift.h"
#include "ui/theme/StagePanel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeTestSupport.h"

#include "FakeMainWindowModel.h"
#include "support/HangLimit.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

CardVolume card(const QString &name)
{
    return {QStringLiteral("/media/root/") + name, name, QStringLiteral("UUID-") + name};
}

struct MenuEntry
{
    QString text;
    bool enabled;
    bool separator;
    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};

QList<MenuEntry> entries(const QMenu &menu)
{
    QList<MenuEntry> result;
    for (const QAction *action : menu.actions())
        result.append({action->text(), action->isEnabled(), action->isSeparator()});
    return result;
}

class CardStageUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(230, 500);
        view.show();
        QCoreApplication::processEvents();
    }

    QPoint centreOf(int row) { return view.list()->visualRect(view.rows()->index(row)).center(); }
    // Waits until the actions take a press again: the cards the model publishes change the rows without the user.
    bool actionsTakePresses() { return waitUntil([&] { return view.actionsTakePresses(); }); }

    FakeMainWindowModel model;
    CardStageView view{model};
};

} // namespace

TEST_F(CardStageUi, WithNoCardItInvitesOneAndNeedsTheUser)
{
    EXPECT_TRUE(view.showsPrompt());
    EXPECT_EQ(view.panel()->state(), StageState::active);
    EXPECT_EQ(view.prompt()->titleLabel()->text(), QStringLiteral("Insert an SD Card"));
    EXPECT_EQ(view.prompt()->messageLabel()->text(),
              QStringLiteral("Orvel fills in the rest as soon as a card is mounted."));

    model.mounted = {card(QStringLiteral("A"))};
    model.publish();
    EXPECT_FALSE(view.showsPrompt());
    EXPECT_EQ(view.panel()->state(), StageState::active); // mounted, not selected yet

    model.selectMounted(card(QStringLiteral("A")));
    model.publish();
    EXPECT_EQ(view.panel()->state(), StageState::done);
}

TEST_F(CardStageUi, ARemovedSelectedCardStaysFirstInsteadOfThePrompt)
{
    const CardVolume gone = card(QStringLiteral("GONE"));
    model.selectedID = gone.url;
    model.selected = gone;
    model.facts = MainWindowModel::SessionFacts{0, 5, 0};
    model.publish();
    EXPECT_FALSE(view.showsPrompt());
    EXPECT_EQ(view.panel()->state(), StageState::done);
    ASSERT_EQ(view.rows()->rowCount(), 1);
    EXPECT_EQ(view.rows()->row(0).subtitle, QStringLiteral("Ejected"));
    EXPECT_EQ(view.rows()->actionsRow(), -1);
    EXPECT_EQ(view.menuAt(centreOf(0)), nullptr); // an empty context menu
}

TEST_F(CardStageUi, ListsTheCardsWithTheirSubtitlesAndSelectsOnClick)
{
    const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
    model.mounted = {a, b};
    model.selectMounted(b, {12, std::nullopt, 2});
    model.capacities[a.url] = 32'000'000'000;
    model.capacities[b.url] = 64'000'000'000;
    model.publish();
    QCoreApplication::processEvents();

    ASSERT_EQ(view.rows()->rowCount(), 2);
    const QModelIndex first = view.rows()->index(0), second = view.rows()->index(1);
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("A, 32 GB card"));
    EXPECT_EQ(second.data(Qt::AccessibleTextRole).toString(), QStringLiteral("B, 12 new files · 2 ignored · 64 GB card"));
    EXPECT_FALSE(first.data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(second.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Ignored items")));
    EXPECT_EQ(view.rows()->actionsRow(), 1);

    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, centreOf(0));
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, centreOf(1)); // the selected card: a rescan
    ASSERT_EQ(model.selections.size(), 2);
    EXPECT_EQ(model.selections[0].url, a.url);
    EXPECT_EQ(model.selections[1].url, b.url);

    // While an offload runs, no row takes a click.
    model.busy = true;
    model.publish();
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(model.selections.size(), 2);
}

TEST_F(CardStageUi, TheActionsButtonAndTheContextMenuOfferTheSameEntries)
{
    const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
    model.mounted = {a, b};
    model.selectMounted(a, {0, std::nullopt, 0});
    model.canFormat = true;
    model.historyCount = 3;
    model.ejecting = true;
    model.publish();
    QCoreApplication::processEvents();

    const QRect button = view.actionsButtonRect();
    ASSERT_TRUE(button.isValid());
    EXPECT_TRUE(view.list()->visualRect(view.rows()->index(0)).contains(button));
    const QList<MenuEntry> expected{{QStringLiteral("Format Card…"), true, false},
                                    {QStringLiteral("Forget This Card’s History…"), true, false},
                                    {QString(), true, true},
                                    {QStringLiteral("Eject Card"), false, false}};
    std::unique_ptr<QMenu> fromButton(view.menuAt(button.center()));
    std::unique_ptr<QMenu> fromRow(view.menuAt(centreOf(0) - QPoint(60, 0)));
    ASSERT_TRUE(fromButton && fromRow);
    EXPECT_EQ(entries(*fromButton), expected);
    EXPECT_EQ(entries(*fromRow), expected);
    EXPECT_EQ(view.menuAt(centreOf(1)), nullptr); // another card has no actions

    fromButton->actions().at(0)->trigger();
    fromButton->actions().at(1)->trigger();
    EXPECT_EQ(model.formatConfirmations, 1);
    EXPECT_EQ(model.forgetConfirmations, 1);
    model.ejecting = false;
    std::unique_ptr<QMenu> again(view.menuAt(button.center()));
    again->actions().at(3)->trigger();
    ASSERT_EQ(model.ejections.size(), 1);
    EXPECT_EQ(model.ejections[0].url, a.url);
    const QList<MenuEntry> now = entries(*again);
    fromButton.reset();
    fromRow.reset();
    again.reset();

    // A click on the button opens the menu; it does not select the card again.
    ASSERT_TRUE(actionsTakePresses());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_TRUE(model.selections.isEmpty());
    QMenu *open = view.findChild<QMenu *>();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(entries(*open), now);
    open->close();
}

// The menu is the card's own: it stays open while another card arrives and takes the selection, and its items name the
// card it was opened for, never the one selected now. It closes when its card leaves, and the model is told so.
TEST_F(CardStageUi, TheActionsMenuStaysWithItsCardUntilTheCardLeaves)
{
    const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
    model.mounted = {a};
    model.selectMounted(a, {0, std::nullopt, 0});
    model.canFormat = true;
    model.historyCount = 1;
    model.publish();
    QCoreApplication::processEvents();

    ASSERT_TRUE(actionsTakePresses());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.actionsButtonRect().center());
    QPointer<QMenu> open = view.findChild<QMenu *>();
    ASSERT_TRUE(open && open->isVisible());
    const QList<QPointer<QAction>> items{open->actions().at(0), open->actions().at(3)};

    model.selectMounted(b, {0, std::nullopt, 0});
    model.publish();
    ASSERT_TRUE(open && open->isVisible()) << "the menu closed when another card took the selection";
    for (const QPointer<QAction> &item : items)
        item->trigger();
    EXPECT_EQ(model.formatted, QList<CardRef>{CardRef::of(a)});
    EXPECT_EQ(model.ejections, QList<CardVolume>{a});
    EXPECT_TRUE(model.withdrawnMenus.isEmpty());

    open->close();
    ASSERT_TRUE(actionsTakePresses());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.actionsButtonRect().center());
    open = nullptr;
    for (QMenu *menu : view.findChildren<QMenu *>())
        if (menu->isVisible())
            open = menu;
    ASSERT_TRUE(open);
    model.mounted.removeAll(b);
    model.selectMounted(a, {0, std::nullopt, 0});
    model.publish();
    EXPECT_TRUE(!open || !open->isVisible()) << "the menu stayed open after its card left";
    EXPECT_EQ(model.withdrawnMenus, QList<CardRef>{CardRef::of(b)});
}

TEST_F(CardStageUi, TheSelectedRowGrowsByItsFormatStatusLine)
{
    const CardVolume a = card(QStringLiteral("A"));
    model.selectMounted(a, {0, std::nullopt, 0});
    model.publish();
    QCoreApplication::processEvents();
    const int plain = view.list()->visualRect(view.rows()->index(0)).height();

    FormatReadiness ready;
    ready.fileCount = 4;
    model.readiness = ready;
    model.canFormat = true; // the menu offers what the badge promises
    model.publish();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rows()->formatStatus().kind, CardStage::FormatStatus::ready);
    const QRect row = view.list()->visualRect(view.rows()->index(0));
    EXPECT_GT(row.height(), plain);
    // The badge explains itself; so does the actions button.
    const QPoint badge(row.left() + 60, row.bottom() - 14);
    EXPECT_EQ(view.helpAt(badge), QStringLiteral("Every file on this card has a verified copy at the destination."));
    EXPECT_EQ(view.helpAt(view.actionsButtonRect().center()), QStringLiteral("Card actions"));
    EXPECT_TRUE(view.helpAt(QPoint(row.left() + 60, row.top() + 12)).isEmpty()); // the name
}

TEST_F(CardStageUi, AHostileLabelIsShownAsTyped)
{
    const QString hostile = QStringLiteral("<b>X</b>\n<img src=x>");
    CardVolume c{QStringLiteral("/media/root/X"), hostile, std::nullopt};
    model.selectMounted(c, {1, std::nullopt, 0});
    model.publish();
    QCoreApplication::processEvents();
    const QModelIndex index = view.rows()->index(0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), hostile);
    EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), hostile + QStringLiteral(", 1 new file"));
    EXPECT_FALSE(index.data(Qt::ToolTipRole).isValid()); // the label never reaches a tooltip
    // Drawing it must not stumble over the markup or the line break.
    const QImage image = view.grab().toImage();
    EXPECT_FALSE(image.isNull());
}

TEST(CardStageMotion, ARowGrowsInAndItsGlowFadesUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        FakeMainWindowModel model;
        CardStageView view(model);
        theme.show(view, QSize(230, 500));

        const CardVolume a = card(QStringLiteral("A"));
        FormatReadiness ready;
        ready.fileCount = 3;
        model.selectMounted(a, {0, std::nullopt, 0});
        model.readiness = ready;
        model.canFormat = true; // the menu offers what the badge promises
        model.publish();
        if (reduced) {
            EXPECT_EQ(view.look(a.url).appear, 1);
            EXPECT_EQ(view.look(a.url).glow, 0);
            EXPECT_EQ(view.badgeGlow(), BadgeGlow::resting);
            continue;
        }
        EXPECT_EQ(view.look(a.url).appear, 0);
        EXPECT_EQ(view.look(a.url).glow, 1);
        EXPECT_EQ(view.badgeGlow(), 0);
        theme.run(0.3);
        EXPECT_GT(view.look(a.url).appear, 0.5);
        EXPECT_EQ(view.look(a.url).glow, 1); // the glow holds a moment
        theme.run(0.3);
        EXPECT_NEAR(view.badgeGlow(), 1, 0.05);
        theme.run(2.5);
        EXPECT_NEAR(view.look(a.url).appear, 1, 0.01);
        EXPECT_EQ(view.look(a.url).glow, 0);
        EXPECT_NEAR(view.badgeGlow(), BadgeGlow::resting, 0.01);

        // The same row stays; the badge does not play again while it stays.
        model.publish();
        EXPECT_NEAR(view.badgeGlow(), BadgeGlow::resting, 0.01);
        EXPECT_NEAR(view.look(a.url).appear, 1, 0.01);
    }
}

// The card under the pointer lifts as the grid's tiles do: a faint tint eases in behind it on a spring and it grows
// by 1.5 %; leaving settles both back. With reduced motion only the tint shows, fading in over a tenth of a second.
TEST(CardStageMotion, TheRowUnderThePointerLiftsOnASpringAndSettlesWhenLeft)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        FakeMainWindowModel model;
        CardStageView view(model);
        theme.show(view, QSize(230, 500));
        const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
        model.mounted = {a, b};
        model.selectMounted(b, {0, std::nullopt, 0});
        model.publish();
        theme.run(3.0); // the rows' entrances are over

        QWidget *viewport = view.list()->viewport();
        const QRect row = CardRowDelegate::shapeRect(view.list()->visualRect(view.rows()->index(0)));
        // Inside the unselected row where nothing is written, and its left edge, which the growth pushes outwards.
        const QPoint blank = viewport->mapTo(&view, QPoint(row.right() - 20, row.center().y()));
        const QPoint edge = viewport->mapTo(&view, QPoint(row.left(), row.center().y()));
        const QColor resting = snapshot(view).pixelColor(blank);
        const QColor tinted = composite(resting, SystemColors::primary(false, 0.05));
        ASSERT_FALSE(colorNear(resting, tinted, 1));

        QTest::mouseMove(viewport, row.center());
        theme.step(0.04);
        const QColor early = snapshot(view).pixelColor(blank);
        EXPECT_FALSE(colorNear(early, tinted, 1)) << "the tint came at once";
        theme.run(1.0);
        QImage lifted = snapshot(view);
        EXPECT_TRUE(colorNear(lifted.pixelColor(blank), tinted, 1));
        const HoverLifts<QString> &lifts = view.lifts();
        EXPECT_EQ(lifts.hovered(), a.url);
        EXPECT_DOUBLE_EQ(lifts.tintOpacity(a.url), 0.05);
        EXPECT_DOUBLE_EQ(lifts.scale(a.url), reduced ? 1.0 : HoverLift::liftScale);
        // Grown, the row covers its edge pixel whole; at its own size the rounded shape leaves half of it.
        EXPECT_EQ(colorNear(lifted.pixelColor(edge), tinted, 1), !reduced)
            << lifted.pixelColor(edge).name().toStdString();

        // Off the rows: both settle back the same way.
        QTest::mouseMove(viewport, QPoint(row.center().x(), viewport->height() - 4));
        theme.step(0.04);
        EXPECT_FALSE(colorNear(snapshot(view).pixelColor(blank), resting, 0)) << "the tint went at once";
        theme.run(1.0);
        EXPECT_TRUE(colorNear(snapshot(view).pixelColor(blank), resting, 0));
        EXPECT_EQ(lifts.scale(a.url), 1.0);
        EXPECT_FALSE(theme.animating());
    }
}

namespace {

// The window as the application assembles it, frozen in time.
struct CardWindow
{
    explicit CardWindow(bool reduced) : theme(ThemeID::standard, AppAppearance::light, withMotion(reduced)), content(model)
    {
        theme.show(content, QSize(1080, 620));
    }
    CardStageView &stage() { return *content.cardStage(); }
    std::function<double()> symbolOf(const CardVolume &c)
    {
        return [this, c] { return stage().look(c.url).symbolScale; };
    }
    std::function<double()> selectionOf(const CardVolume &c)
    {
        return [this, c] { return stage().look(c.url).selection.value_or(-1); };
    }
    // The height of the card's row as the list lays it out now.
    std::function<double()> heightOf(const CardVolume &c)
    {
        return [this, c] {
            for (int row = 0; row < stage().rows()->rowCount(); ++row)
                if (stage().rows()->row(row).card.url == c.url)
                    return double(stage().list()->visualRect(stage().rows()->index(row)).height());
            return -1.0;
        };
    }
    QPoint centreOf(const CardVolume &c)
    {
        for (int row = 0; row < stage().rows()->rowCount(); ++row)
            if (stage().rows()->row(row).card.url == c.url)
                return stage().list()->visualRect(stage().rows()->index(row)).center();
        return {};
    }

    FakeMainWindowModel model;
    FrozenTheme theme;
    ContentView content;
    const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
};

} // namespace

// A card's symbol bounces when its row first appears and each time the row becomes selected, never when it loses the
// selection; the selection's look eases in and out over 0.2 seconds, and the row's height with it as the detail and
// the status line come or go: a row losing the selection keeps its status line and actions button while they fade.
// With reduced motion nothing bounces and the selection, the height and the status line change at once.
TEST(CardRowMotion, TheSymbolBouncesOnArrivalAndSelectionAndTheSelectionEases)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardWindow window(reduced);
        window.model.mounted = {window.a};
        window.model.publish();
        const Trace arrival = follow(window.theme, 1.5, {window.symbolOf(window.a)})[0];
        EXPECT_EQ(arrival.first, 1.0);
        EXPECT_EQ(arrival.highest > 1.1, !reduced) << arrival.highest;
        EXPECT_NEAR(arrival.last, 1.0, 1e-3);

        window.model.mounted = {window.a, window.b};
        FormatReadiness ready;
        ready.fileCount = 3;
        window.model.readiness = ready; // the selected card carries the "Ready to format" line
        window.model.canFormat = true; // the menu offers what the badge promises
        window.model.publish();
        window.theme.run(3.0); // B's arrival is over
        const int plainHeight = window.heightOf(window.a)();
        struct Step
        {
            const char *what;
            const CardVolume &selected;
            double from, to; // row A's selection look
            bool bounces;    // row A's symbol
        };
        const Step steps[] = {
            {"A becomes selected", window.a, 0, 1, true},
            {"A loses the selection to B", window.b, 1, 0, false},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            const int heightBefore = window.heightOf(window.a)();
            window.model.selectMounted(step.selected, {12, std::nullopt, 0});
            window.model.publish();
            const std::function<double()> keepsStatus = [&window] {
                return window.stage().look(window.a.url).formerStatus.has_value() ? 1.0 : 0.0;
            };
            const std::vector<Trace> t = follow(window.theme, 1.5,
                                                {window.selectionOf(window.a), window.symbolOf(window.a),
                                                 window.heightOf(window.a), keepsStatus},
                                                0.1);
            const Trace &selection = t[0], &symbol = t[1], &height = t[2], &former = t[3];
            EXPECT_EQ(selection.first, reduced ? step.to : step.from);
            const double heightAfter = height.last;
            EXPECT_EQ(heightAfter > heightBefore, step.to == 1) << heightBefore << " to " << heightAfter;
            EXPECT_EQ(height.first, reduced ? heightAfter : heightBefore);
            if (!reduced) { // half way through the ease, half way there
                EXPECT_NEAR(selection.at, 0.5, 0.1);
                EXPECT_NEAR(height.at, (heightBefore + heightAfter) / 2.0, std::abs(heightAfter - heightBefore) * 0.15)
                    << heightBefore << " to " << heightAfter;
            }
            // Only the row losing the selection draws the status line it had, and only while it fades.
            EXPECT_EQ(former.at, step.to == 0 && !reduced ? 1.0 : 0.0);
            EXPECT_EQ(former.last, 0.0);
            EXPECT_EQ(selection.last, step.to);
            EXPECT_EQ(symbol.highest > 1.1, step.bounces && !reduced) << symbol.highest;
            EXPECT_NEAR(symbol.last, 1.0, 1e-3);
        }
        EXPECT_EQ(window.heightOf(window.a)(), plainHeight);
        // The ease is over within its 0.2 seconds, the height's too.
        window.model.selectMounted(window.a, {12, std::nullopt, 0});
        window.model.publish();
        window.theme.run(0.2);
        EXPECT_EQ(window.stage().look(window.a.url).selection.value_or(-1), 1.0);
        const int grown = window.heightOf(window.a)();
        window.theme.run(1.0);
        EXPECT_EQ(window.heightOf(window.a)(), grown);
        EXPECT_GT(grown, plainHeight);
    }
}

namespace {

// How many pixels of two pictures of the same place differ clearly.
int differing(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            count += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                         + std::abs(p.alpha() - q.alpha())
                     > 40;
        }
    return count;
}

} // namespace

// When the selected card is pulled, its row stays and its card symbol gives way to the eject symbol: the one shrinks
// and fades while the other grows in. With reduced motion the eject symbol is simply there.
TEST(CardRowMotion, APulledCardsSymbolIsReplacedByTheEjectSymbol)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardWindow window(reduced);
        window.model.selectMounted(window.a);
        window.model.publish();
        window.theme.run(3.0);
        CardStageView &stage = window.stage();
        // The row's leading part, where its symbol is drawn.
        const auto symbol = [&stage] {
            const QRect row = stage.list()->visualRect(stage.rows()->index(0));
            return snapshot(*stage.list()->viewport()).copy(row.left(), row.top(), 44, row.height());
        };
        const QImage card = symbol();
        EXPECT_EQ(stage.look(window.a.url).symbolReplace, 1.0);

        window.model.mounted.clear();
        window.model.selected = window.a;
        window.model.publish();
        ASSERT_EQ(stage.rows()->rowCount(), 1);
        ASSERT_TRUE(stage.rows()->row(0).isRemoved);
        const std::function<double()> replace = [&stage, &window] { return stage.look(window.a.url).symbolReplace; };
        if (reduced) {
            EXPECT_EQ(replace(), 1.0);
            EXPECT_GT(differing(symbol(), card), 20) << "the eject symbol shows at once";
            continue;
        }
        EXPECT_EQ(replace(), 0.0);
        EXPECT_EQ(differing(symbol(), card), 0) << "the card symbol went at once";
        window.theme.run(0.15);
        EXPECT_GT(replace(), 0.2);
        EXPECT_LT(replace(), 0.8);
        const QImage halfway = symbol();
        window.theme.run(0.5);
        EXPECT_EQ(replace(), 1.0);
        const QImage eject = symbol();
        EXPECT_GT(differing(eject, card), 20);
        EXPECT_GT(differing(halfway, card), 10) << "halfway is still the card symbol";
        EXPECT_GT(differing(halfway, eject), 10) << "halfway is already the eject symbol";
        EXPECT_FALSE(window.theme.animating());
    }
}

// The "Ready to format" badge greets its card: the seal bounces once while the glow swells to full strength in half a
// second, holds 0.7 seconds and settles at half strength over 1.2 seconds. With reduced motion the seal stays still
// and the glow rests at half strength from the start.
TEST(CardRowMotion, TheReadyBadgesSealBouncesAndItsGlowSwellsThenSettles)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardWindow window(reduced);
        FormatReadiness ready;
        ready.fileCount = 3;
        window.model.selectMounted(window.a, {0, std::nullopt, 0});
        window.model.readiness = ready;
        window.model.canFormat = true; // the menu offers what the badge promises
        window.model.publish();
        CardStageView &stage = window.stage();
        const std::function<double()> glow = [&stage] { return stage.badgeGlow(); };
        const std::function<double()> seal = [&stage, &window] { return stage.look(window.a.url).sealScale; };

        const std::vector<Trace> swell = follow(window.theme, 0.5, {glow, seal});
        const Trace hold = follow(window.theme, 0.7, {glow})[0];
        const std::vector<Trace> settle = follow(window.theme, 1.2, {glow, seal}, 0.6);
        EXPECT_EQ(swell[1].first, 1.0);
        EXPECT_EQ(std::max(swell[1].highest, settle[1].highest) > 1.1, !reduced);
        EXPECT_NEAR(settle[1].last, 1.0, 1e-3);
        if (reduced) {
            for (const Trace &t : {swell[0], hold, settle[0]}) {
                EXPECT_EQ(t.lowest, BadgeGlow::resting);
                EXPECT_EQ(t.highest, BadgeGlow::resting);
            }
            continue;
        }
        EXPECT_EQ(swell[0].first, 0.0);
        EXPECT_EQ(swell[0].last, 1.0);
        EXPECT_EQ(hold.lowest, 1.0) << "the glow did not hold";
        EXPECT_NEAR(settle[0].at, 0.75, 0.05); // half way through its settling
        EXPECT_EQ(settle[0].last, BadgeGlow::resting);
    }
}

// Each row answers the pointer on its own: moving straight from one row to the next, the row left settles back while
// the next one rises, neither jumping. With reduced motion both tints fade over a tenth of a second and nothing grows.
TEST(CardRowMotion, MovingFromRowToRowTheRowLeftSettlesWhileTheNextRises)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardWindow window(reduced);
        window.model.mounted = {window.a, window.b};
        window.model.publish();
        window.theme.run(3.0);
        CardStageView &stage = window.stage();
        QWidget *viewport = stage.list()->viewport();
        const auto lift = [&stage](const CardVolume &c) -> std::function<double()> {
            return [&stage, c] { return stage.look(c.url).hover; };
        };
        const auto scale = [&stage](const CardVolume &c) -> std::function<double()> {
            return [&stage, c] { return stage.look(c.url).lift; };
        };

        QTest::mouseMove(viewport, window.centreOf(window.a));
        window.theme.run(1.0);
        ASSERT_EQ(lift(window.a)(), 1.0);

        QTest::mouseMove(viewport, window.centreOf(window.b));
        const std::vector<Trace> t = follow(window.theme, 1.0,
                                            {lift(window.a), lift(window.b), scale(window.a), scale(window.b)},
                                            reduced ? 0.05 : 0.1);
        expectHoverHandOver(t, reduced, HoverLift::liftScale);
    }
}

// Spinners turn once a second on the theme's clock, whenever they started: the card row's and the status line's of a
// card being formatted turn in step, and a status line that comes later joins them where they are.
TEST(CardRowMotion, EverySpinnerTurnsInStepOnTheThemesClock)
{
    CardWindow window(false);
    window.model.selectMounted(window.a, {0, std::nullopt, 0});
    window.model.format = FormatState::formattingCard(window.a.name);
    window.model.publish();
    CardStageView &stage = window.stage();
    const auto turn = [&stage] { return stage.spinnerTurn(); };
    // A turn's part as a number of steps of a thirtieth, from 0 to 29.
    const auto steps = [](double a, double b) { return int(std::lround((b - a) * 30 + 30)) % 30; };
    const double before = turn();
    window.theme.run(0.2);
    EXPECT_EQ(steps(before, turn()), 6) << "a fifth of a second is not a fifth of a turn";
    window.theme.run(0.8);
    EXPECT_EQ(steps(before, turn()), 0) << "a second is not one turn";

    window.theme.run(0.37);
    auto *line = new FormatStatusLine(window.model, &window.content);
    line->show();
    const std::function<double()> apart = [&stage, line] {
        return std::abs(stage.spinnerTurn() - line->spinnerTurn());
    };
    const std::vector<Trace> t = follow(window.theme, 1.0, {apart, turn});
    EXPECT_EQ(t[0].highest, 0.0) << "the spinners turn out of step";
    EXPECT_GT(t[1].highest - t[1].lowest, 0.9) << "they stood still";
}

// With no card, the card symbol of the invitation pulses while it waits; with reduced motion it stands still.
TEST(CardRowMotion, TheInvitationsCardSymbolPulsesWhileItWaits)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        CardWindow window(reduced);
        ASSERT_TRUE(window.stage().showsPrompt());
        const SymbolIcon *symbol = window.stage().prompt()->symbol();
        EXPECT_EQ(symbol->isPulsing(), !reduced);
        const auto pulse = [symbol] { return symbol->pulseOpacity(); };
        // Half a period dims it to 35 %; the other half brings it back to full strength.
        const Trace dimming = follow(window.theme, SymbolIcon::pulsePeriod / 2, {pulse})[0];
        const Trace brightening = follow(window.theme, SymbolIcon::pulsePeriod / 2, {pulse})[0];
        if (reduced) {
            EXPECT_EQ(symbol->pulseOpacity(), 1.0);
            EXPECT_EQ(dimming.lowest, 1.0) << "it pulsed";
        } else {
            EXPECT_EQ(dimming.first, 1.0) << "it started dimmed";
            EXPECT_LT(dimming.lowest, 0.5) << "it never dimmed";
            EXPECT_NEAR(dimming.last, 0.35, 1e-6);
            EXPECT_GT(brightening.highest, 0.9) << "it stayed dim";
            EXPECT_NEAR(brightening.last, 1.0, 1e-6);
        }
    }
}

// A card selected at the bottom of a list that scrolls (a card just mounted takes the selection) is scrolled wholly
// into view, and kept there while its row grows to take its status line. With reduced motion the row is there at
// once.
TEST(CardRowMotion, ACardSelectedAtTheBottomIsScrolledWhollyIntoView)
{
    // The main window's default and smallest sizes, less its toolbar.
    for (const QSize size : {MainWindow::defaultWindowSize - QSize(0, 44), MainWindow::minimumWindowSize - QSize(0, 44)})
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(std::string(motionName(reduced)) + " at " + std::to_string(size.width()) + "×"
                     + std::to_string(size.height()));
        CardWindow window(reduced);
        window.content.resize(size);
        QList<CardVolume> cards;
        for (int i = 0; i < 9; ++i)
            cards.append(card(QStringLiteral("CARD%1").arg(i)));
        window.model.mounted = cards;
        window.model.selectMounted(cards.first(), {12, std::nullopt, 0});
        FormatReadiness ready;
        ready.fileCount = 3;
        window.model.readiness = ready; // the selected card carries the "Ready to format" line
        window.model.canFormat = true; // the menu offers what the badge promises
        window.model.publish();
        window.theme.run(3.0);
        QListView *list = window.stage().list();
        ASSERT_TRUE(list->verticalScrollBar()->isVisible()) << "the list does not scroll";

        // It is selected while it is scanned, and its row grows by the status line once the scan is in.
        const CardVolume lastCard = card(QStringLiteral("LAST"));
        window.model.readiness = std::nullopt;
        window.model.selectMounted(lastCard, {12, std::nullopt, 0});
        window.model.publish();
        window.theme.run(0.5);
        window.model.readiness = ready;
        window.model.canFormat = true; // the menu offers what the badge promises
        window.model.publish();
        const int last = window.stage().rows()->rowCount() - 1;
        ASSERT_EQ(window.stage().rows()->row(last).card.url, lastCard.url);
        const auto inView = [&] {
            return list->viewport()->rect().contains(list->visualRect(window.stage().rows()->index(last)));
        };
        // At rest, after the selection's ease.
        window.theme.run(0.5);
        EXPECT_TRUE(inView()) << "the row shows from " << list->visualRect(window.stage().rows()->index(last)).top()
                              << " to " << list->visualRect(window.stage().rows()->index(last)).bottom()
                              << " of a list " << list->viewport()->height() << " high";
    }
}

// One truth for the row and the menu: the green "Ready to format" shows exactly while the menu's "Format Card…" can be
// chosen, whatever keeps it from being chosen (a scan, an eject, a card the model will not erase now).
TEST_F(CardStageUi, TheReadyBadgeShowsExactlyWhileTheMenuOffersFormat)
{
    const CardVolume a = card(QStringLiteral("A"));
    model.selectMounted(a, {0, std::nullopt, 0});
    FormatReadiness ready;
    ready.fileCount = 4;
    model.readiness = ready;
    for (const bool canFormat : {false, true, false}) {
        SCOPED_TRACE(canFormat ? "may be erased" : "may not be erased now");
        model.canFormat = canFormat;
        model.publish();
        QCoreApplication::processEvents();
        std::unique_ptr<QMenu> menu(view.menuAt(view.actionsButtonRect().center()));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->actions().at(0)->isEnabled(), canFormat);
        EXPECT_EQ(view.rows()->formatStatus().kind == CardStage::FormatStatus::ready, canFormat);
    }
}

// Eject follows its own card, selected or not: "Ejecting…" while it asks, then why it failed, on that card's row only,
// before anything its row says of formatting.
TEST_F(CardStageUi, AnEjectIsSaidOnItsOwnCardsRowWhileItAsksAndWhyItFailedAfter)
{
    const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
    model.mounted = {a, b};
    model.selectMounted(a, {0, std::nullopt, 0});
    FormatReadiness ready;
    ready.fileCount = 4;
    model.readiness = ready;
    model.canFormat = true;
    const QString whyA = QStringLiteral("Couldn’t eject A: Another program is using it. Close it and try again.");
    const QString why = QStringLiteral("Couldn’t eject B: Another program is using it. Close it and try again.");
    struct Case
    {
        const char *what;
        QString card; // whose eject it is
        bool asking;
        CardStage::FormatStatus selectedRow, otherRow;
    };
    using Kind = CardStage::FormatStatus::Kind;
    const Case cases[] = {
        {"the selected card asked", a.url, true, {Kind::formatting, QStringLiteral("Ejecting…")}, {}},
        {"the selected card failed", a.url, false, {Kind::refused, whyA}, {}},
        {"another card asked", b.url, true, {Kind::ready, QStringLiteral("Ready to format")},
         {Kind::formatting, QStringLiteral("Ejecting…")}},
        {"another card failed", b.url, false, {Kind::ready, QStringLiteral("Ready to format")}, {Kind::refused, why}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model.ejectingCard = c.asking ? std::optional(c.card) : std::nullopt;
        model.ejectFailures.clear();
        if (!c.asking)
            model.ejectFailures.insert(c.card, c.card == a.url ? whyA : why);
        model.publish();
        QCoreApplication::processEvents();
        ASSERT_EQ(view.rows()->rowCount(), 2);
        EXPECT_EQ(view.rows()->formatStatus(), c.selectedRow);
        EXPECT_EQ(CardStage::refusalStatus(view.rows()->row(1)), c.otherRow);
    }
}

// What a row's status line shows, its eject, why its eject failed, why its card was not erased, its format and the
// wait for another program, a screen reader hears with the row, selected or not, in the words the eye reads: the list's
// accessible cells (what Qt's AT-SPI bridge serves) carry it in their names, plain text.
TEST_F(CardStageUi, EveryStateARowShowsIsHeardWithTheRow)
{
    const CardVolume a = card(QStringLiteral("A")), b = card(QStringLiteral("B"));
    const QString ejectFailed = QStringLiteral("Couldn’t eject B: Another program is using it. Close it and try again.");
    const QString refused = QStringLiteral("The copy of “DCIM/IMG_1.JPG” at the destination doesn’t match the file "
                                           "on B, so it wasn’t formatted.");
    struct Case
    {
        const char *what;
        std::function<void()> set;
        QString card;     // the row's card
        QString sentence; // what its status line says
    };
    const auto reset = [&] {
        model.mounted = {a, b};
        model.selectMounted(a, {0, std::nullopt, 0});
        model.format = {};
        model.ejectingCard.reset();
        model.ejectFailures.clear();
        model.refusals.clear();
    };
    const Case cases[] = {
        {"the selected card ejecting", [&] { model.ejectingCard = a.url; }, a.name, QStringLiteral("Ejecting…")},
        {"another card ejecting", [&] { model.ejectingCard = b.url; }, b.name, QStringLiteral("Ejecting…")},
        {"the selected card's eject failed",
         [&] { model.ejectFailures.insert(a.url, QStringLiteral("Couldn’t eject A: it is busy.")); }, a.name,
         QStringLiteral("Couldn’t eject A: it is busy.")},
        {"another card's eject failed", [&] { model.ejectFailures.insert(b.url, ejectFailed); }, b.name, ejectFailed},
        {"another card refused", [&] { model.refusals.insert(b.url, refused); }, b.name, refused},
        {"the selected card refused",
         [&] {
             model.format = FormatState::failedWith(QStringLiteral("“A” wasn’t formatted: a copy is missing."));
             model.refusals.insert(a.url, model.format.text);
         },
         a.name, QStringLiteral("“A” wasn’t formatted: a copy is missing.")},
        {"formatting", [&] { model.format = FormatState::formattingCard(a.name); }, a.name,
         QStringLiteral("Formatting…")},
        {"waiting for another program",
         [&] { model.format = FormatState::waitingForCard(a.name); }, a.name,
         QStringLiteral("Waiting for another program to let go of A…")},
        {"comparing", [&] { model.format = FormatState::comparingFiles(a.name, 3, 40); }, a.name,
         QStringLiteral("Comparing 3 of 40 files…")},
    };
    const auto *delegate = static_cast<const CardRowDelegate *>(view.list()->itemDelegate());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.set();
        model.publish();
        QCoreApplication::processEvents();
        ASSERT_EQ(view.rows()->rowCount(), 2);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.list());
        ASSERT_NE(list, nullptr);
        QStringList heard;
        for (int child = 0; child < list->childCount(); ++child)
            if (QAccessibleInterface *cell = list->child(child); cell && cell->role() == QAccessible::ListItem)
                heard << cell->text(QAccessible::Name) + u'|' + cell->text(QAccessible::Description);
        ASSERT_EQ(heard.size(), 2) << heard.join(u'\n').toStdString();
        for (int row = 0; row < 2; ++row) {
            const QString name = view.rows()->row(row).card.name;
            // What the eye reads on the row's status line, whole, on as many lines as it takes (a line may break
            // after a path's slash).
            const QString seen =
                delegate->shown(view.list()->visualRect(view.rows()->index(row)), row).status.join(QString());
            if (name == c.card) {
                EXPECT_EQ(QString(seen).remove(u' '), QString(c.sentence).remove(u' '))
                    << "the row shows another sentence: " << seen.toStdString();
                EXPECT_TRUE(heard.at(row).startsWith(name + u','));
                EXPECT_TRUE(heard.at(row).contains(c.sentence)) << heard.at(row).toStdString();
            } else {
                EXPECT_FALSE(heard.at(row).contains(c.sentence)) << "another row: " << heard.at(row).toStdString();
            }
        }
    }
}
