/*
 * Flattens the list from MenuBarItem::items into one string per entry and compares it with the
 * strings a tray menu should show. The table cases vary the cards and the paused and busy flags;
 * two single tests then look at the entries from index 3, where the imports start when a card is
 * present. Order, titles, dividers and the enabled state all end up in the strings, so one list
 * comparison checks them together.
 */
#include "ui/shell/MenuBarItem.h"

#include <gtest/gtest.h>

namespace {

using Kind = MenuBarItem::Kind;

// One line per entry: its title (or "—" for a divider) and "(off)" when it cannot be chosen.
QStringList describe(const QList<MenuBarItem> &items)
{
    QStringList lines;
    for (const MenuBarItem &item : items) {
        if (item.kind == Kind::divider)
            lines << QStringLiteral("—");
        else
            lines << item.title() + (item.isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return lines;
}

const CardVolume cardA{QStringLiteral("/media/me/A001"), QStringLiteral("A001"), std::nullopt};
const CardVolume cardB{QStringLiteral("/media/me/EOS_DIGITAL"), QStringLiteral("EOS_DIGITAL"), QStringLiteral("1234")};

// One row of the table. expected holds the whole menu, dividers included, so an extra or a lost
// entry fails the row as surely as a wrong title.
struct MenuCase
{
    const char *name;
    QList<CardVolume> cards;
    bool paused;
    bool busy;
    std::vector<const char *> expected;
};

QStringList texts(const std::vector<const char *> &lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list;
}

void PrintTo(const MenuCase &c, std::ostream *os)
{
    *os << c.name;
}

class TrayMenuTable : public testing::TestWithParam<MenuCase>
{
};

TEST_P(TrayMenuTable, ListsTheEntriesInOrderWithTheirTitles)
{
    const MenuCase &c = GetParam();
    EXPECT_EQ(describe(MenuBarItem::items(c.cards, c.paused, c.busy)), texts(c.expected));
}

// With two cards and busy true, both import titles gain " (off)" and a disabled offloading line
// follows them; with busy false that line is absent. Without cards the heading changes and no
// import is listed. The row's name becomes part of the test's name, so it must be unique and keep
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayMenuTable,
    testing::Values(
        MenuCase{"NoCard", {}, false, false,
                 {"Open Orvel", "—", "No Cards Connected (off)", "—", "Pause Detection", "Settings…", "—",
                  "Quit Orvel"}},
        MenuCase{"TwoCardsIdle", {cardA, cardB}, false, false,
                 {"Open Orvel", "—", "Cards & Drives (off)", "Import from A001…", "Import from EOS_DIGITAL…", "—",
                  "Pause Detection", "Settings…", "—", "Quit Orvel"}},
        MenuCase{"TwoCardsWhileOffloading", {cardA, cardB}, false, true,
                 {"Open Orvel", "—", "Cards & Drives (off)", "Import from A001… (off)",
                  "Import from EOS_DIGITAL… (off)", "Offloading… (imports wait until it’s done) (off)", "—",
                  "Pause Detection", "Settings…", "—", "Quit Orvel"}},
        MenuCase{"PausedWithoutCards", {}, true, false,
                 {"Open Orvel", "—", "No Cards Connected (off)", "—", "Resume Detection", "Settings…", "—",
                  "Quit Orvel"}},
        MenuCase{"OffloadingWithoutCards", {}, false, true,
                 {"Open Orvel", "—", "No Cards Connected (off)", "Offloading… (imports wait until it’s done) (off)",
                  "—", "Pause Detection", "Settings…", "—", "Quit Orvel"}}),
    [](const testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

TEST(TrayMenu, ImportEntriesCarryTheCardsPathAndNameInTheWatchersOrder)
{
    const QList<MenuBarItem> items = MenuBarItem::items({cardB, cardA}, false, false);
    // Asserted because the next lines index the list. Ten is open, divider, heading, two imports,
    // divider, pause, settings, divider and quit.
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[3], MenuBarItem::importCard(cardB, true));
    EXPECT_EQ(items[4], MenuBarItem::importCard(cardA, true));
}

TEST(TrayMenu, CardNamesAreShownAsTheyAre)
{
    const CardVolume odd{QStringLiteral("/media/me/x"), QStringLiteral("<b>Card</b> & “Co”"), std::nullopt};
    EXPECT_EQ(MenuBarItem::items({odd}, false, false)[3].title(), QStringLiteral("Import from <b>Card</b> & “Co”…"));
}

} // namespace
