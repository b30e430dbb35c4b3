/*
 * Runs the planner over made-up cards and compares the whole plan, in order, as lines of text.
 * Each scenario says what is on disk, what is on the card and what the ledger records; the test
 * writes the disk files into a tree, builds clips and ledger entries, plans, and turns the result
 * into text with describe(). The tests after the table pass listers of their own to reach cases
 * that need no disk, or check highestSequence alone, which reads the highest number out of a list
 * of names.
 */
#include "engine/OffloadPlanner.h"
#include "engine/RecordedNames.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload has to
// sit in the one Qt was built with, if there is one. With it a failed comparison shows readable
// text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Conversion from UTF-8 does not normalise, so the composed and decomposed accents in the table
// stay different texts.
QStringList texts(const std::vector<const char *> &list)
{
    QStringList result;
    for (const char *text : list)
        result << QString::fromUtf8(text);
    return result;
}

// Files on a card shot on 2024-05-01, one minute apart in the order given.
QList<Clip> card(const std::vector<const char *> &paths)
{
    QList<Clip> clips;
    // Starting at noon keeps the clips of a list on one date, which the expected folder names rely
    // on.
    const QDateTime start(QDate(2024, 5, 1), QTime(12, 0));
    for (const char *path : paths) {
        const QString relative = QString::fromUtf8(path);
        // The size is read before the clip is added, so the first clip is shot at 12:00 and the
        // second at 12:01.
        clips << Clip{QStringLiteral("/card/") + relative, relative, 1, start.addSecs(60 * clips.size()),
                      std::nullopt};
    }
    return clips;
}

// "<relative path> <role>[ in <sort folder>][ of <main>]" per planned file, in plan order.
QStringList describe(const QList<PlannedFile> &plan)
{
    QStringList lines;
    for (const PlannedFile &file : plan) {
        QString line = file.relativePath() + u' ' + file.role.rawValue();
        if (file.sortFolder)
            line += QStringLiteral(" in ") + *file.sortFolder;
        // Separate audio has a main file too while its own role stays main, so "main in WAV of
        // C0001.MP4" is a proper line.
        if (file.sidecarOf)
            line += QStringLiteral(" of ") + *file.sidecarOf;
        lines << line;
    }
    return lines;
}

NamingTemplates templates(const char *folder, const char *file)
{
    const auto made = NamingTemplates::make(QString::fromUtf8(folder), QString::fromUtf8(file));
    // A template that does not parse is a mistake in the test itself. qFatal ends the program
    // here, before the empty result would be dereferenced.
    if (!made)
        qFatal("templates do not parse: %s | %s", folder, file);
    return *made;
}

// Rows are filled in by position and the last four fields have defaults. A row that sets the
// recorded copies therefore has to repeat both templates and the project, even where they equal
// the defaults.
struct Scenario
{
    const char *what;
    // A name with a partial suffix blocks the final name in front of it: while Trip.mp4 is in
    // progress, the first clip becomes Trip_2.mp4.
    std::vector<const char *> onDisk; // files already at the destination
    std::vector<const char *> files;  // on the card, in capture order
    // Written in the form of describe(). Companions come right after their main file, even if the
    // card lists another clip between them, as the XML in the accent scenario does.
    std::vector<const char *> expected;
    // An empty text gives no levels, so files land directly in their sort folder, such as MP4 or
    // Sidecars.
    const char *folderTemplate = "{date}/{project}";
    // The number is shared by the sort folders of one template folder: with 0007 in JPG on disk,
    // the next MP4 gets 0008 and the JPG after it 0009.
    const char *fileTemplate = "{date}_{project}_{seq}";
    const char *project = "Trip";
    // Copies the ledger records at the destination: the path below it, and the card file it was recorded for (none:
    // a file of another card). A path starting with "/" lies outside the destination.
    std::vector<std::pair<const char *, const char *>> recorded = {};
};

class OffloadPlannerScenarios : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(OffloadPlannerScenarios, Plans)
{
    const Scenario &scenario = GetParam();
    // Has to be filled before planning, because the disk lister reads the names from this tree.
    TestTree destination;
    for (const char *path : scenario.onDisk)
        destination.write(QString::fromUtf8(path));
    const NamingContext context{QString::fromUtf8(scenario.project), QStringLiteral("FX3"), QStringLiteral("CARD")};
    const QList<Clip> files = card(scenario.files);
    // The same identity goes into the ledger keys and into RecordedNames::below. They have to
    // agree for a file to be recognised as the owner of a recorded name.
    const QString identity = QStringLiteral("CARD-1");
    QList<LedgerEntry> entries;
    for (const auto &[path, owner] : scenario.recorded) {
        LedgerEntry entry;
        entry.destinationPath = path[0] == '/' ? QString::fromUtf8(path) : destination.path(QString::fromUtf8(path));
        // Stands for a file of another card until an owner is found among the clips. An owner that
        // is not on the card leaves this key in place without any message, so a misspelt one
        // changes what the scenario tests.
        entry.sourceKey = QStringLiteral("OTHER-CARD|X.MP4|1|0");
        for (const Clip &file : files)
            if (owner && file.relativePath == QString::fromUtf8(owner))
                entry.sourceKey = file.ledgerKey(identity);
        entries << entry;
    }
    // Taken names come from two sources: the lister gives those on disk, and the recorded names
    // add those whose copies may be gone.
    const QList<PlannedFile> plan =
        OffloadPlanner::plan(files, templates(scenario.folderTemplate, scenario.fileTemplate), context,
                             FileRules::standard(), OffloadPlanner::diskLister(destination.root()),
                             RecordedNames::below(destination.root(), entries, identity));
    EXPECT_EQ(describe(plan), texts(scenario.expected));
}

const std::string longProject(200, 'x');

// In the scenario where recorded names stay taken, 0001 is on disk and the ledger holds 0002, 0003
// in other letter case, and 0005. The first clip gets 0004, since the record of that name lies
// outside the destination, and the second passes over 0005 to 0006. In the scenario after it,
// C0002.MP4 owns the record of 0002 and takes that number back, while 0003 belongs to another
// file, so C0004.MP4 moves on to 0004.
const Scenario scenarios[] = {
    {"no files", {}, {}, {}},
    {"empty destination",
     {},
     {"C0001.MP4", "C0002.MP4", "C0003.MP4"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4 main in MP4", "2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4 main in MP4",
      "2024-05-01/Trip/MP4/2024-05-01_Trip_0003.mp4 main in MP4"}},
    {"numbers continue after those on disk",
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0041.mp4"},
     {"C0001.MP4", "C0002.MP4", "C0003.MP4"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0042.mp4 main in MP4", "2024-05-01/Trip/MP4/2024-05-01_Trip_0043.mp4 main in MP4",
      "2024-05-01/Trip/MP4/2024-05-01_Trip_0044.mp4 main in MP4"}},
    {"formats share one running number",
     {"2024-05-01/Trip/JPG/2024-05-01_Trip_0007.jpg"},
     {"A.MP4", "B.JPG"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0008.mp4 main in MP4", "2024-05-01/Trip/JPG/2024-05-01_Trip_0009.jpg main in JPG"}},
    {"names on disk count case-blind",
     {"2024-05-01/Trip/MP4/2024-05-01_TRIP_0001.MP4"},
     {"C0001.MP4"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4 main in MP4"}},
    {"only the first nine digits of a number count",
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_1234567890.mp4"},
     {"C0001.MP4"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_123456790.mp4 main in MP4"}},
    {"a copy in progress blocks its final name",
     {"MP4/Trip.mp4.orvel-partial"},
     {"C0001.MP4", "C0002.MP4"},
     {"MP4/Trip_2.mp4 main in MP4", "MP4/Trip_3.mp4 main in MP4"},
     "",
     "{project}"},
    {"a copy in progress is skipped while probing",
     {"MP4/Trip_0004.mp4.orvel-partial", "MP4/Trip_0003.MP4"},
     {"C0001.MP4"},
     {"MP4/Trip_0005.mp4 main in MP4"},
     "",
     "{project}_{seq}"},
    {"card files named like copies in progress are planned under names that do not look like one",
     {},
     {"CLIP.orvel-partial", "OLD.PIMBROOK-PARTIAL", "A001.MP4.orvel-partial"},
     {"ORVEL_PARTIAL/CLIP.orvel_partial main in ORVEL_PARTIAL",
      "PIMBROOK_PARTIAL/OLD.pimbrook_partial main in PIMBROOK_PARTIAL",
      "ORVEL_PARTIAL/A001.MP4.orvel_partial main in ORVEL_PARTIAL"},
     "",
     "{original}"},
    {"a template that spells a partial suffix",
     {},
     {"README"},
     {"README.orvel_partial main"},
     "",
     "{original}.orvel-partial"},
    {"the same rendered stem twice",
     {},
     {"C0001.MP4", "C0002.MP4"},
     {"2024-05-01/Trip/MP4/Trip.mp4 main in MP4", "2024-05-01/Trip/MP4/Trip_2.mp4 main in MP4"},
     "{date}/{project}",
     "{project}"},
    {"Sony metadata follows the new name",
     {},
     {"C0001.MP4", "C0001M01.XML"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4 main in MP4",
      "2024-05-01/Trip/Sidecars/2024-05-01_Trip_0001M01.xml sidecar in Sidecars of C0001.MP4"}},
    {"GoPro proxy follows the new name",
     {},
     {"GX010034.MP4", "GL010034.LRV"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4 main in MP4",
      "2024-05-01/Trip/Proxies/2024-05-01_Trip_0001.lrv proxy in Proxies of GX010034.MP4"}},
    {"a sidecar without its main file keeps its own name",
     {},
     {"DCIM/X0001.Xml", " .XML"},
     {"2024-05-01/Trip/Sidecars/X0001.xml sidecar in Sidecars", "2024-05-01/Trip/Sidecars/Untitled.xml sidecar in Sidecars"}},
    {"separate audio goes to its own format folder; audio alone gets its own number",
     {},
     {"C0001.MP4", "C0001.WAV", "Z.WAV"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4 main in MP4",
      "2024-05-01/Trip/WAV/2024-05-01_Trip_0001.wav main in WAV of C0001.MP4",
      "2024-05-01/Trip/WAV/2024-05-01_Trip_0002.wav main in WAV"}},
    {"numbers on disk in the audio folder count when audio is planned",
     {"2024-05-01/Trip/WAV/2024-05-01_Trip_0009.wav"},
     {"C0001.MP4", "C0001.WAV"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0010.mp4 main in MP4",
      "2024-05-01/Trip/WAV/2024-05-01_Trip_0010.wav main in WAV of C0001.MP4"}},
    {"a folder template without levels",
     {},
     {"GX010034.MP4", "GL010034.LRV", "C0001.XML"},
     {"MP4/Clip_0001.mp4 main in MP4", "Proxies/Clip_0001.lrv proxy in Proxies of GX010034.MP4",
      "Sidecars/C0001.xml sidecar in Sidecars"},
     "",
     "Clip_{seq}"},
    {"names that differ only in how an accent is composed are both planned, the companion once",
     {},
     {"Caf\u00E9.MP4", "Cafe\u0301.MP4", "CAF\u00C9.XML"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4 main in MP4",
      "2024-05-01/Trip/Sidecars/2024-05-01_Trip_0001.xml sidecar in Sidecars of Caf\u00E9.MP4",
      "2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4 main in MP4"}},
    {"names the ledger records stay taken when their copies are gone",
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4"},
     {"C0001.MP4", "C0002.MP4"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0004.mp4 main in MP4",
      "2024-05-01/Trip/MP4/2024-05-01_Trip_0006.mp4 main in MP4"},
     "{date}/{project}",
     "{date}_{project}_{seq}",
     "Trip",
     {{"2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4", nullptr},
      {"2024-05-01/Trip/MP4/2024-05-01_TRIP_0003.MP4", nullptr},
      {"2024-05-01/Trip/MP4/2024-05-01_Trip_0005.mp4", nullptr},
      {"/elsewhere/2024-05-01/Trip/MP4/2024-05-01_Trip_0004.mp4", nullptr}}},
    {"a missing copy takes back its own recorded name and no other",
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0001.mp4"},
     {"C0002.MP4", "C0004.MP4"},
     {"2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4 main in MP4",
      "2024-05-01/Trip/MP4/2024-05-01_Trip_0004.mp4 main in MP4"},
     "{date}/{project}",
     "{date}_{project}_{seq}",
     "Trip",
     {{"2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4", "C0002.MP4"},
      {"2024-05-01/Trip/MP4/2024-05-01_Trip_0003.mp4", nullptr}}},
    {"a name without a number recorded for another file gets one of its own, companions with it",
     {},
     {"C0001.MP4", "C0001M01.XML", "C0002.MP4"},
     {"MP4/C0001_2.mp4 main in MP4", "Sidecars/C0001_2M01.xml sidecar in Sidecars of C0001.MP4",
      "MP4/C0002.mp4 main in MP4"},
     "",
     "{original}",
     "Trip",
     {{"MP4/c0001.MP4", nullptr}, {"MP4/C0002.mp4", "C0002.MP4"}}},
    {"a file without an extension",
     {},
     {"README", "C0001.MP4", "C0001"},
     {"2024-05-01/Trip/2024-05-01_Trip_0001 main", "2024-05-01/Trip/MP4/2024-05-01_Trip_0002.mp4 main in MP4",
      "2024-05-01/Trip/2024-05-01_Trip_0002 main of C0001.MP4"}},
};

INSTANTIATE_TEST_SUITE_P(OffloadPlanner, OffloadPlannerScenarios, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) {
                             // Test names may hold only letters, digits and underscores, so
                             // everything else is replaced. Two descriptions that differ only in
                             // punctuation would end up with the same name, which GoogleTest
                             // rejects.
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(OffloadPlanner, ALongPrefixStopsTheProbingAndTheNameBookNumbersTheRest)
{
    // Long enough that the end of the stem, and the number with it, is cut off. Trying higher
    // numbers would then give the same name again, so the later files have to be told apart by
    // "_2" and "_3".
    const QString project(200, u'x');
    const NamingContext context{project, {}, {}};
    const QList<PlannedFile> plan = OffloadPlanner::plan(card({"A.MP4", "B.MP4", "C.MP4"}), templates("", "{project}_{seq}"),
                                                         context, FileRules::standard(), [](const QString &) {
                                                             // Nothing is on disk, so the clashes come from the
                                                             // plan's own names alone.
                                                             return QStringList();
                                                         });
    // The lines below index the plan, so a shorter one has to stop the test here.
    ASSERT_EQ(plan.size(), 3);
    // Drops ".mp4". The project consists of "x" only, so a "0" could come from nowhere but the
    // number, and its absence shows that the number was cut off.
    const QString stem = plan[0].fileName.chopped(4);
    EXPECT_FALSE(stem.contains(u'0'));
    EXPECT_EQ(plan[1].fileName, stem + QStringLiteral("_2.mp4"));
    EXPECT_EQ(plan[2].fileName, stem + QStringLiteral("_3.mp4"));
}

TEST(OffloadPlanner, EachFolderIsListedOnce)
{
    QHash<QString, int> asked;
    const OffloadPlanner::Lister lister = [&](const QString &folder) {
        ++asked[folder];
        return QStringList();
    };
    // The plan itself is not needed, only the calls it makes. The second MP4 would ask for its
    // folder again if listings were not kept, and C.XML brings in Sidecars as the companion of
    // C.MP4.
    OffloadPlanner::plan(card({"A.MP4", "B.JPG", "C.MP4", "C.XML"}), NamingTemplates::standard(),
                         NamingContext{QStringLiteral("Trip"), {}, {}}, FileRules::standard(), lister);
    // This loop would also pass if the lister were not called at all; the count after it rules
    // that out.
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << qPrintable(it.key());
    EXPECT_EQ(asked.size(), 4); // the template folder, MP4, JPG and Sidecars
}

// The prefix and the fixed text are given in lower case but match names in any case, and the
// result is 0 when no name fits. The file extension does not count as text after the fixed part.
TEST(OffloadPlanner, HighestSequence)
{
    struct Case { std::vector<const char *> names; const char *prefix; const char *fixedAfter; bool endsAfterFixed;
                  qint64 expected; };
    // With endsAfterFixed set, "x_12_cam_later.mp4" is left out because text follows "_cam";
    // without it, the same name counts as 12. Of a long number only the first nine digits are
    // used, so 1234567890123 becomes 123456789. The digits after them do not count as trailing
    // text, as that row asks for the name to end there and still gets a result.
    const Case cases[] = {
        {{"2024-05-01_Trip_0041.mp4", "2024-05-01_trip_0007.jpg"}, "2024-05-01_trip_", "", false, 41},
        {{"x_12_cam.mp4", "x_99_other.mp4", "x_7_CAM"}, "x_", "_cam", true, 12},
        {{"x_12_cam_later.mp4"}, "x_", "_cam", true, 0},
        {{"x_12_cam_later.mp4"}, "x_", "_cam", false, 12},
        {{"x_.mp4", "y_5.mp4", "x_a1.mp4"}, "x_", "", false, 0},
        {{"x_1234567890123.mp4", "x_000000000999.mp4"}, "x_", "", true, 123456789},
        {{}, "x_", "", false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OffloadPlanner::highestSequence(texts(c.names), QString::fromUtf8(c.prefix),
                                                  QString::fromUtf8(c.fixedAfter), c.endsAfterFixed),
                  c.expected)
            << c.prefix << " " << c.fixedAfter;
}

} // namespace
