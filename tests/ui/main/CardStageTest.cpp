/*
 * Checks how the main window's state becomes card rows, status lines, tooltips and actions. Many
 * tests fill a FakeMainWindowModel with mounted cards, a selection and session facts, then read
 * the rows, details or actions made from it; the others hand values straight to the text
 * functions. A card's mount path is the key for the selection, the capacities and the refusals, so
 * it has to match in all of them. Readiness says what a card still lacks, and FormatState says how
 * far an erase has come; the status tests combine the two.
 */
#include "ui/main/models/CardListModel.h"
#include "ui/main/models/CardStage.h"

#include "FakeMainWindowModel.h"

#include <gtest/gtest.h>

namespace {

// Makes both the mount path and the name from one word, so two cards of the same name cannot be
// built with it.
CardVolume card(const char *name, std::optional<QString> uuid = std::nullopt)
{
    return {QStringLiteral("/media/root/") + QString::fromUtf8(name), QString::fromUtf8(name), std::move(uuid)};
}

// Joins the names in order, so one string comparison checks both which cards are listed and where.
QString names(const QList<CardVolume> &cards)
{
    QStringList result;
    for (const CardVolume &c : cards)
        result.append(c.name);
    return result.join(u',');
}

// With the defaults left at zero, a card with files counts as fully copied; each further argument
// adds one thing that is lacking.
FormatReadiness readiness(qint64 files, qint64 notOffloaded = 0, qint64 missing = 0, qint64 shortFiles = 0,
                          qint64 shortClips = 0)
{
    FormatReadiness r;
    r.fileCount = files;
    r.notOffloaded = notOffloaded;
    r.missingCopies = missing;
    r.shortSkippedFiles = shortFiles;
    r.shortSkippedClips = shortClips;
    return r;
}

} // namespace

TEST(CardStage, TheSelectedCardStaysListedFirstOnceItIsGone)
{
    const CardVolume a = card("A"), b = card("B");
    // Has the mount path of the second card but another name, as when a different card is put into
    // the same place.
    CardVolume relabelled = b;
    relabelled.name = QStringLiteral("B2"); // same mount point, another card
    EXPECT_EQ(names(CardStage::cardsToShow({a, b}, std::nullopt)), QStringLiteral("A,B"));
    // A selected card that is still mounted keeps its place; it moves to the front only when it is
    // missing from the list.
    EXPECT_EQ(names(CardStage::cardsToShow({a, b}, b)), QStringLiteral("A,B"));
    EXPECT_EQ(names(CardStage::cardsToShow({a}, b)), QStringLiteral("B,A"));
    EXPECT_EQ(names(CardStage::cardsToShow({}, b)), QStringLiteral("B"));
    // The mount path alone is not enough to match: the selected card counts as gone and is listed
    // first, while the new one stays as a card of its own.
    EXPECT_EQ(names(CardStage::cardsToShow({a, relabelled}, b)), QStringLiteral("B,A,B2"));
}

TEST(CardStage, OnlyTheSelectedCardHasADetailLine)
{
    struct Case
    {
        const char *what;
        // When false, no selection is set at all, so even a full set of session facts gives
        // neither card a detail.
        bool selectB;
        bool scanning;
        std::optional<MainWindowModel::SessionFacts> session;
        std::optional<QString> detailA, detailB;
        bool offloading = false;
    };
    using Facts = MainWindowModel::SessionFacts;
    // The facts are the new files, the copied files if an offload has ended, and the ignored ones.
    // A copied count wins over the new files, even when it is 0, which is why it is optional. In
    // the last case the offload flag is still set, but the copied count already gives “2000
    // copied”.
    const Case cases[] = {
        {"nothing selected", false, false, Facts{3, std::nullopt, 0}, std::nullopt, std::nullopt},
        {"scanning wins over the session", true, true, Facts{3, std::nullopt, 0}, std::nullopt,
         QStringLiteral("Scanning…")},
        {"no session yet", true, false, std::nullopt, std::nullopt, std::nullopt},
        {"no new files", true, false, Facts{0, std::nullopt, 0}, std::nullopt, QStringLiteral("No new files")},
        {"one new file", true, false, Facts{1, std::nullopt, 0}, std::nullopt, QStringLiteral("1 new file")},
        {"new and ignored", true, false, Facts{12, std::nullopt, 2}, std::nullopt,
         QStringLiteral("12 new files · 2 ignored")},
        {"after an offload, even none copied", true, false, Facts{0, 0, 0}, std::nullopt,
         QStringLiteral("0 copied")},
        // While the files are copied the row says so, not that they are new.
        {"during the copy", true, false, Facts{2000, std::nullopt, 2}, std::nullopt,
         QStringLiteral("Offloading 2000 files…"), true},
        {"during the copy of one file", true, false, Facts{1, std::nullopt, 0}, std::nullopt,
         QStringLiteral("Offloading 1 file…"), true},
        {"once the copy has ended", true, false, Facts{0, 2000, 0}, std::nullopt, QStringLiteral("2000 copied"), true},
    };
    for (const Case &c : cases) {
        // A new model for each case keeps the flags of one from leaking into the next.
        FakeMainWindowModel model;
        model.mounted = {card("A"), card("B")};
        if (c.selectB)
            model.selectedID = card("B").url;
        model.scanning = c.scanning;
        model.busy = c.offloading;
        model.facts = c.session;
        // The first card is never the selected one, so the session facts must not show up on its
        // row in any case.
        EXPECT_EQ(CardStage::detail(card("A"), model), c.detailA) << c.what;
        EXPECT_EQ(CardStage::detail(card("B"), model), c.detailB) << c.what;
    }
}

TEST(CardStage, SubtitlesAndTheirTooltip)
{
    const QString path = QStringLiteral("/media/root/A");
    const QString ignored = QStringLiteral("3 new files · 1 ignored");
    // A removed card drops its detail, size and path and says only “Ejected”.
    EXPECT_EQ(CardStage::subtitle(true, ignored, 64'000'000'000, path), QStringLiteral("Ejected"));
    // The detail and the size are joined by a dot. Either can stand alone, and only when both are
    // missing does the mount path take their place.
    EXPECT_EQ(CardStage::subtitle(false, ignored, 64'000'000'000, path), QStringLiteral("3 new files · 1 ignored · 64 GB card"));
    // The card's size says it is the card's, not the new files'.
    EXPECT_EQ(CardStage::subtitle(false, std::nullopt, 64'000'000'000, path), QStringLiteral("64 GB card"));
    EXPECT_EQ(CardStage::subtitle(false, QStringLiteral("Scanning…"), std::nullopt, path), QStringLiteral("Scanning…"));
    EXPECT_EQ(CardStage::subtitle(false, std::nullopt, std::nullopt, path), path);

    // The tooltip explains ignored items, so it is given only for a detail that mentions them;
    // other details, or none, give an empty string.
    EXPECT_EQ(CardStage::subtitleHelp(ignored),
              QStringLiteral("Ignored items (system files and your ignore list in Settings ▸ Files) aren’t copied and "
                             "don’t stop the card being ready to format."));
    EXPECT_TRUE(CardStage::subtitleHelp(QStringLiteral("3 new files")).isEmpty());
    EXPECT_TRUE(CardStage::subtitleHelp(std::nullopt).isEmpty());
}

TEST(CardStage, RowsMarkTheSelectedAndTheRemovedCard)
{
    FakeMainWindowModel model;
    const CardVolume a = card("A"), gone = card("GONE");
    model.mounted = {a};
    model.selectedID = gone.url;
    // The card is no longer among the mounted ones, so the model has to hold the card itself as
    // well as its path, or there would be no name to show.
    model.selected = gone;
    // These facts would read “4 copied” for a card still present. Together with the size set
    // below, they show that removal wins over both.
    model.facts = MainWindowModel::SessionFacts{0, 4, 0};
    model.capacities[a.url] = 32'000'000'000;
    model.capacities[gone.url] = 64'000'000'000;
    const QList<CardStage::Row> rows = CardStage::rows(model);
    // Ends the test on a wrong count, because the lines after it index into the list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].card.name, QStringLiteral("GONE"));
    EXPECT_TRUE(rows[0].isSelected);
    EXPECT_TRUE(rows[0].isRemoved);
    EXPECT_FALSE(rows[0].carriesActions());
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("Ejected"));
    EXPECT_FALSE(rows[1].isSelected);
    EXPECT_FALSE(rows[1].isRemoved);
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("32 GB card"));
}

// Two cards of one name say where each is mounted; a card whose name is its own does not.
TEST(CardStage, CardsOfOneNameSayWhatTellsThemApart)
{
    FakeMainWindowModel model;
    const CardVolume first = card("UBDEST"), other = card("EOS");
    // Built by hand, since name and mount folder differ here: the label is the same as the first
    // card's, but the folder has a number added.
    const CardVolume second{QStringLiteral("/media/root/UBDEST1"), QStringLiteral("UBDEST"), std::nullopt};
    model.mounted = {first, other, second};
    // Equal sizes leave the mount path as the only thing that tells the two cards of one name
    // apart.
    model.capacities[first.url] = model.capacities[second.url] = model.capacities[other.url] = 32'000'000'000;
    const QList<CardStage::Row> rows = CardStage::rows(model);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("32 GB card · /media/root/UBDEST"));
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("32 GB card"));
    EXPECT_EQ(rows[2].subtitle, QStringLiteral("32 GB card · /media/root/UBDEST1"));
}

// Why a card was last not erased is each row's own, selected or not; a card that left says nothing of it, and a row
// the selection is not on shows it as its status line.
TEST(CardStage, EachRowCarriesItsOwnCardsRefusal)
{
    FakeMainWindowModel model;
    const CardVolume a = card("A"), b = card("B"), gone = card("GONE");
    model.mounted = {a, b};
    model.selectedID = gone.url;
    model.selected = gone;
    const QString why = QStringLiteral("The copy of “DCIM/IMG_1.JPG” at the destination doesn’t match the file on A, "
                                       "so it wasn’t formatted.");
    // The card that left has a refusal too, so its empty row proves that the text is held back,
    // not that there was none.
    model.refusals = {{a.url, why}, {gone.url, QStringLiteral("Gone")}};
    const QList<CardStage::Row> rows = CardStage::rows(model);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].refusal, std::nullopt) << "a card that left";
    EXPECT_EQ(rows[1].refusal, why);
    EXPECT_EQ(rows[2].refusal, std::nullopt);
    // A refusal becomes a status of the refused kind with the same text; a row without one gives
    // the default, empty status.
    EXPECT_EQ(CardStage::refusalStatus(rows[1]), (CardStage::FormatStatus{CardStage::FormatStatus::refused, why}));
    EXPECT_EQ(CardStage::refusalStatus(rows[2]), CardStage::FormatStatus{});
    // A screen reader hears it with the row.
    EXPECT_TRUE(CardListModel::accessibleText(rows[1]).endsWith(QStringLiteral(", ") + why));
    // The word occurs in the refusal above, so finding it here would mean that one card's refusal
    // was read out for another.
    EXPECT_FALSE(CardListModel::accessibleText(rows[2]).contains(QStringLiteral("formatted")));
}

TEST(CardStage, FormatStatusByStateAndReadiness)
{
    using Kind = CardStage::FormatStatus::Kind;
    using State = FormatState;
    // All four files count as copied, so the unreadable item alone has to keep the card from being
    // ready.
    FormatReadiness unreadable = readiness(4);
    unreadable.unreadableItems = 1;
    struct Case
    {
        const char *what;
        State state;
        std::optional<FormatReadiness> readiness;
        CardStage::FormatStatus expected;
    };
    // An idle or failed state lets the readiness decide, while a running or finished erase decides
    // by itself, as in the last case, which has no readiness at all. Short clips are counted as
    // clips, not files: 3 files in 2 clips give “2 short clips not offloaded”. The counts while
    // comparing do have a thousands separator, so 2000 is written “2,000”.
    const Case cases[] = {
        {"no readiness", {}, std::nullopt, {}},
        {"an empty card", {}, readiness(0), {}},
        {"everything verified", {}, readiness(12), {Kind::ready, QStringLiteral("Ready to format")}},
        {"a failure leaves the readiness", State::failedWith(QStringLiteral("Busy")), readiness(12),
         {Kind::ready, QStringLiteral("Ready to format")}},
        {"files not offloaded", {}, readiness(12, 3), {Kind::pending, QStringLiteral("3 files not yet offloaded")}},
        {"a missing copy", {}, readiness(12, 0, 1), {Kind::pending, QStringLiteral("1 copy missing at the destination")}},
        {"only short clips", {}, readiness(12, 0, 0, 3, 2), {Kind::pending, QStringLiteral("2 short clips not offloaded")}},
        {"unreadable items are never ready", {}, unreadable, {Kind::pending, QStringLiteral("1 item couldn’t be read")}},
        {"formatting", State::formattingCard(QStringLiteral("A")), readiness(12),
         {Kind::formatting, QStringLiteral("Formatting…")}},
        {"comparing files with their copies", State::comparingFiles(QStringLiteral("A"), 120, 2000), readiness(12),
         {Kind::formatting, QStringLiteral("Comparing 120 of 2,000 files…")}},
        {"formatted", State::formattedCard(QStringLiteral("A")), std::nullopt,
         {Kind::formatted, QStringLiteral("Formatted")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardStage::formatStatus(c.state, c.readiness), c.expected) << c.what;

    // The card's row keeps why the card was last not erased, and says what the card lacks since.
    EXPECT_EQ(CardStage::rowStatus(State::failedWith(QStringLiteral("Busy")), readiness(12)),
              (CardStage::FormatStatus{Kind::refused, QStringLiteral("Busy")}));
    // What the card lacks follows the refusal as a sentence of its own, with a full stop added. A
    // card that lacks nothing keeps the bare refusal, as with “Busy” above.
    EXPECT_EQ(CardStage::rowStatus(State::failedWith(QStringLiteral("Not erased.")), readiness(12, 0, 1)),
              (CardStage::FormatStatus{Kind::refused, QStringLiteral("Not erased. 1 copy missing at the destination.")}));
    // While an erase runs there is no refusal to keep, so the row says the same as the plain
    // status.
    EXPECT_EQ(CardStage::rowStatus(State::formattingCard(QStringLiteral("A")), readiness(12)),
              CardStage::formatStatus(State::formattingCard(QStringLiteral("A")), readiness(12)));
    // While the card is offloaded, what is not offloaded yet is being copied, and no line says it is missing.
    EXPECT_EQ(CardStage::formatStatus({}, readiness(12, 3), true), CardStage::FormatStatus{});
    // A running offload hides only what is still to be copied; a card with nothing left to copy
    // goes on showing that it is ready.
    EXPECT_EQ(CardStage::formatStatus({}, readiness(12), true).kind, Kind::ready);
}

TEST(CardStage, FormatResultAndButtonHelp)
{
    using State = FormatState;
    // Markup in a card's name has to come through untouched, so whatever shows this text must
    // treat it as plain text.
    EXPECT_EQ(CardStage::formatResult(State::formattedCard(QStringLiteral("<b>A</b>"))),
              (CardStage::FormatResult{CardStage::FormatResult::formatted,
                                       QStringLiteral("“<b>A</b>” was formatted and is ready for your camera.")}));
    EXPECT_EQ(CardStage::formatResult(State::failedWith(QStringLiteral("Device busy"))),
              (CardStage::FormatResult{CardStage::FormatResult::failed, QStringLiteral("Device busy")}));
    // Only a finished or failed erase has a result; a running one and an untouched state both give
    // none.
    EXPECT_EQ(CardStage::formatResult(State::formattingCard(QStringLiteral("A"))).kind, CardStage::FormatResult::none);
    EXPECT_EQ(CardStage::formatResult(State{}).kind, CardStage::FormatResult::none);

    struct Case
    {
        bool canFormat;
        std::optional<FormatReadiness> readiness;
        const char *help;
    };
    // When formatting is allowed, short clips turn the help into a warning that they will be lost.
    // When it is not, 2 files left to offload together with short clips name both steps, while
    // files alone, or no readiness yet, give the general sentence.
    const Case cases[] = {
        {true, readiness(5), "Erase this card so it’s ready for new footage"},
        {true, readiness(5, 0, 0, 2, 1), "Erase this card. The skipped short clips weren’t offloaded and will be lost"},
        {false, readiness(5, 2, 0, 2, 1),
         "Offload the other files first. Include or remove short clips first, or format and discard them"},
        {false, readiness(5, 2), "Available once every file on the card has a verified copy"},
        {false, std::nullopt, "Available once every file on the card has a verified copy"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardStage::formatHelp(c.canFormat, c.readiness), QString::fromUtf8(c.help)) << c.help;
}

TEST(CardStage, ActionsAreEnabledByTheModelsState)
{
    struct Case
    {
        const char *what;
        bool canFormat, busy, ejecting, formatting;
        // How much offload history the card has; at 0 there is nothing to forget, so that action
        // stays off.
        qsizetype history;
        bool format, forget, eject;
    };
    // Eject needs neither history nor readiness, as the first case shows. A running offload or
    // format turns off all three actions, although there is history to forget. Ejecting turns off
    // only Eject itself.
    const Case cases[] = {
        {"never offloaded", false, false, false, false, 0, false, false, true},
        {"offloaded and ready", true, false, false, false, 4, true, true, true},
        {"an offload runs", false, true, false, false, 4, false, false, false},
        {"ejecting", true, false, true, false, 4, true, true, false},
        {"formatting", false, false, false, true, 4, false, false, false},
    };
    for (const Case &c : cases) {
        FakeMainWindowModel model;
        model.canFormat = c.canFormat;
        model.busy = c.busy;
        model.ejecting = c.ejecting;
        model.historyCount = c.history;
        // Set only when needed, so in the other cases the model keeps its initial format state.
        if (c.formatting)
            model.format = FormatState::formattingCard(QStringLiteral("A"));
        const QList<CardStage::Action> actions = CardStage::actions(model);
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0].text, QStringLiteral("Format Card…"));
        EXPECT_EQ(actions[1].text, QStringLiteral("Forget This Card’s History…"));
        EXPECT_EQ(actions[2].text, QStringLiteral("Eject Card"));
        EXPECT_EQ(actions[0].enabled, c.format) << c.what;
        EXPECT_EQ(actions[1].enabled, c.forget) << c.what;
        EXPECT_EQ(actions[2].enabled, c.eject) << c.what;
    }
}

// From the erase's hold on the card until the format is asked (while the card is held and checked, while files are
// compared with their copies and the copies looked at again, while another program is asked to let go of the card),
// the card's first action stops it; once the format is asked, or Stop was pressed, nothing is offered in its place.
TEST(CardStage, AFormatMayBeStoppedUntilTheFormatIsAsked)
{
    struct Case
    {
        const char *what;
        FormatState state;
        bool stoppable;
    };
    // Comparing 0 of 0 files stands for the second look at the copies: a total of zero must not be
    // taken for the end of the stoppable part.
    const Case cases[] = {
        {"held and checked", FormatState::checkingCard(QStringLiteral("A")), true},
        {"comparing files", FormatState::comparingFiles(QStringLiteral("A"), 120, 2000), true},
        {"looking at the copies again", FormatState::comparingFiles(QStringLiteral("A"), 0, 0), true},
        {"waiting for another program", FormatState::waitingForCard(QStringLiteral("A")), true},
        {"the format asked", FormatState::formattingCard(QStringLiteral("A")), false},
    };
    for (const Case &c : cases) {
        // Adds the case's name to each failure below, including the one that ends the test early.
        SCOPED_TRACE(c.what);
        FakeMainWindowModel model;
        // With history present, Forget would otherwise be on, so finding it off below is due to
        // the running erase.
        model.historyCount = 4;
        model.format = c.state;
        const QList<CardStage::Action> actions = CardStage::actions(model);
        ASSERT_EQ(actions.size(), 3);
        // The whole action is compared, its kind as well as its text, because the button keeps its
        // place while what it does changes from format to stop.
        if (c.stoppable)
            EXPECT_EQ(actions[0],
                      (CardStage::Action{CardStage::Action::stopFormat, QStringLiteral("Stop Formatting"), true}));
        else
            EXPECT_EQ(actions[0], (CardStage::Action{CardStage::Action::format, QStringLiteral("Format Card…"), false}));
        // Forget and Eject stay off in each of these states, whether or not the erase can still be
        // stopped.
        EXPECT_FALSE(actions[1].enabled);
        EXPECT_FALSE(actions[2].enabled);
    }
}
