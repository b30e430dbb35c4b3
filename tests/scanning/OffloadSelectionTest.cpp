/*
 * Checks which clips of a card are copied, and how those left behind are counted, when an offload
 * follows an earlier one. A fixed card and a fixed clock feed OffloadSelection::make, while each
 * Scenario varies the mode, dates, marks, categories or short-clip rule. The copy list is compared
 * in order, with new files first, then missing, then offloaded ones; reoffloading is compared as a
 * set. Two plain tests cover an empty card and the lookup of companions.
 */
#include "scanning/OffloadSelection.h"
#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "SameStemMatcher.h"

#include <gtest/gtest.h>

namespace {

// Zone and clock are pinned so that "today" does not depend on when or where the tests run. The
// zone must stay above the dates, which are built from it during static initialisation in order of
// declaration.
const QTimeZone berlin("Europe/Berlin");
const QDateTime now(QDate(2025, 6, 10), QTime(15, 0), berlin);
const QDateTime today(QDate(2025, 6, 10), QTime(9, 0), berlin);
const QDateTime yesterday(QDate(2025, 6, 9), QTime(9, 0), berlin);

// Clips differ only in path and time. The relative path is the key that marks, durations and
// expected lists use.
Clip clip(const char *path, const QDateTime &created)
{
    const QString relative = QLatin1String(path);
    return Clip{QStringLiteral("/media/root/CARD/") + relative, relative, 100, created, created};
}

// A card after one earlier offload: some files new, some offloaded, some whose copies went missing.
CardInventory fixtureCard()
{
    CardInventory inventory;
    inventory.newClips = {clip("N1.MP4", today),     clip("N1.XML", yesterday), clip("N2.MP4", yesterday),
                          clip("N3.MP4", today),     clip("N4.JPG", today),     clip("N5.WAV", today)};
    // Offloaded and missing files each have clips from both days, so a filter on today splits both
    // groups.
    inventory.offloaded = {clip("O1.MP4", today), clip("O1.XML", today), clip("O2.MP4", yesterday)};
    inventory.missing = {clip("M1.MP4", today), clip("M2.MP4", yesterday)};
    return inventory;
}

QSet<QString> idSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

const QSet<MediaCategory> allCategories{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                        MediaCategory::other};

// Fields a row leaves out keep these defaults, and the expected ones are still checked as zero or
// empty. Designated initialisers must follow declaration order, so moving a field breaks the table
// below.
struct Scenario
{
    const char *name;
    ReoffloadMode mode = ReoffloadMode::off;
    DateFilter::Mode dates = DateFilter::Mode::any;
    QStringList marks;
    QSet<MediaCategory> categories = allCategories;
    ShortClipRule shortRule{};
    QStringList toCopy;
    QStringList reoffloading;
    // Counts offloaded files that are not copied, whatever their date: with mode off and dates on
    // today it is still 3, including O2.MP4 from yesterday.
    qint64 offloadedKept = 0;
    // Unlike offloadedKept, this leaves out files the date filter rejects. With mode off and dates
    // on today, M1.MP4 counts and M2.MP4 does not, giving 1.
    qint64 missingKept = 0;
    // Covers new files only. In the rows limited to today it is 1 for N2.MP4, even where M2.MP4 is
    // also held back by its date.
    qint64 outsideDates = 0;
    QStringList skippedShort;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const Scenario &scenario, std::ostream *out)
{
    *out << scenario.name;
}

class OffloadSelectionScenario : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(OffloadSelectionScenario, CopiesAndCounts)
{
    const Scenario &s = GetParam();
    // With the short rule {true, 5}, N3.MP4 at 1 is skipped and N1.MP4 at 30 is copied. N5.WAV has
    // no entry here and is still copied.
    const QHash<QString, double> durations{{QStringLiteral("N1.MP4"), 30}, {QStringLiteral("N3.MP4"), 1}};
    const DateFilter filter{s.dates, now, now};
    const OffloadSelection selection =
        OffloadSelection::make(fixtureCard(), s.categories, s.mode, idSet(s.marks), s.shortRule, durations, {}, false,
                               FileRules::standard(), filter, now, berlin, matchSameStem);
    EXPECT_EQ(relativePathsOf(selection.toCopy), s.toCopy);
    EXPECT_EQ(selection.reoffloading, idSet(s.reoffloading));
    EXPECT_EQ(selection.offloadedKept, s.offloadedKept);
    EXPECT_EQ(selection.missingKept, s.missingKept);
    EXPECT_EQ(selection.outsideDates, s.outsideDates);
    EXPECT_EQ(relativePathsOf(selection.skippedShort.clips), s.skippedShort);
}

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QLatin1String(item));
    return result;
}

using Mode = DateFilter::Mode;
const QStringList allNew = list({"N1.MP4", "N1.XML", "N2.MP4", "N3.MP4", "N4.JPG", "N5.WAV"});
// N2 is from yesterday; N1.XML was written yesterday but follows its clip from today.
const QStringList newToday = list({"N1.MP4", "N1.XML", "N3.MP4", "N4.JPG", "N5.WAV"});

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// the sentences pass through testNameOf. In the video-only row O1.XML is neither copied nor
// counted, which is why offloadedKept stays 0 there.
INSTANTIATE_TEST_SUITE_P(
    Table, OffloadSelectionScenario,
    ::testing::Values(
        Scenario{.name = "off copies the new files and counts the rest",
                 .toCopy = allNew, .offloadedKept = 3, .missingKept = 2},
        Scenario{.name = "missing copies the missing files inside the dates",
                 .mode = ReoffloadMode::missing, .dates = Mode::today,
                 .toCopy = newToday + list({"M1.MP4"}), .reoffloading = list({"M1.MP4"}),
                 .offloadedKept = 3, .missingKept = 0, .outsideDates = 1},
        Scenario{.name = "everything copies missing then offloaded files inside the dates",
                 .mode = ReoffloadMode::everything, .dates = Mode::today,
                 .toCopy = newToday + list({"M1.MP4", "O1.MP4", "O1.XML"}),
                 .reoffloading = list({"M1.MP4", "O1.MP4", "O1.XML"}), .offloadedKept = 1, .outsideDates = 1},
        Scenario{.name = "everything with any date copies all again",
                 .mode = ReoffloadMode::everything,
                 .toCopy = allNew + list({"M1.MP4", "M2.MP4", "O1.MP4", "O1.XML", "O2.MP4"}),
                 .reoffloading = list({"M1.MP4", "M2.MP4", "O1.MP4", "O1.XML", "O2.MP4"})},
        Scenario{.name = "a mark copies outside the dates but not a new file",
                 .dates = Mode::today, .marks = list({"O2.MP4", "M2.MP4", "N2.MP4"}),
                 .toCopy = newToday + list({"M2.MP4", "O2.MP4"}), .reoffloading = list({"M2.MP4", "O2.MP4"}),
                 .offloadedKept = 2, .missingKept = 1, .outsideDates = 1},
        Scenario{.name = "a marked main clip brings its companions",
                 .marks = list({"O1.MP4"}), .toCopy = allNew + list({"O1.MP4", "O1.XML"}),
                 .reoffloading = list({"O1.MP4", "O1.XML"}), .offloadedKept = 1, .missingKept = 2},
        Scenario{.name = "clips outside the categories take no part",
                 .mode = ReoffloadMode::everything, .dates = Mode::today, .marks = list({"O2.MP4"}),
                 .categories = {MediaCategory::video}, .toCopy = list({"N1.MP4", "N3.MP4", "M1.MP4", "O1.MP4", "O2.MP4"}),
                 .reoffloading = list({"M1.MP4", "O1.MP4", "O2.MP4"}), .outsideDates = 1},
        Scenario{.name = "a short clip stays without counting as outside the dates",
                 .dates = Mode::today, .shortRule = {true, 5},
                 .toCopy = list({"N1.MP4", "N1.XML", "N4.JPG", "N5.WAV"}), .offloadedKept = 3, .missingKept = 1,
                 .outsideDates = 1, .skippedShort = list({"N3.MP4"})}),
    [](const auto &info) { return testNameOf(info.param.name); });

TEST(OffloadSelection, EmptyInventorySelectsNothing)
{
    // The widest mode, a mark for a clip that is not on the card and an active short rule must
    // together still give a default-constructed selection.
    const OffloadSelection selection =
        OffloadSelection::make({}, allCategories, ReoffloadMode::everything, {QStringLiteral("A.MP4")}, {true, 5}, {},
                               {}, false, FileRules::standard(), DateFilter::anyDate(), now, berlin, matchSameStem);
    EXPECT_EQ(selection, OffloadSelection{});
}

TEST(OffloadSelection, WithSidecarsAddsTheCompanionsOfEachMember)
{
    const QList<Clip> files = fixtureCard().newClips + fixtureCard().offloaded;
    // No date filter is involved, so N1.XML joins N1.MP4 although the two were written on
    // different days. Clips without a requested partner, such as N2.MP4, stay out.
    EXPECT_EQ(OffloadSelection::withSidecars({QStringLiteral("O1.MP4"), QStringLiteral("N1.MP4")}, files,
                                             FileRules::standard(), matchSameStem),
              idSet(list({"O1.MP4", "O1.XML", "N1.MP4", "N1.XML"})));
    // A companion names no further companions.
    EXPECT_EQ(OffloadSelection::withSidecars({QStringLiteral("O1.XML")}, files, FileRules::standard(), matchSameStem),
              idSet(list({"O1.XML"})));
}

} // namespace
