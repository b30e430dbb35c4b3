/*
 * Checks the wording of a bug report and the facts that go into it by calling the BugReport
 * functions directly and comparing whole strings or their ends. The tests share one fixed
 * SystemInfo, so the expected texts can be spelled out. The mail link tests measure the output of
 * body first, then expect mailtoBody to equal body called with fewer log lines. The log tests pass
 * raw lines in memory, while the machine tests write small files into a temporary folder.
 */
#include "app/support/BugReport.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The values stand in the order version, build, system, model, chip. The literals expected below
// repeat them, so a change here has to be made there too.
const BugReport::SystemInfo info{QStringLiteral("1.4"), QStringLiteral("57"),
                                 QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("LENOVO 20XW"),
                                 QStringLiteral("Intel(R) Core(TM) i7")};

// Counts graphemes rather than UTF-16 units, so the 6,000 limit below is tested in characters as a
// reader sees them.
qsizetype length(const QString &text)
{
    return Text::graphemes(text).size();
}

// Creates the parent folder first, so a path in a folder not yet made works. Opening for writing
// truncates, which lets a test replace a file by writing it again. Gives false on a failed open or
// a short write.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(BugReportBody, NamesTheMachineTheCrashAndTheAttachments)
{
    EXPECT_EQ(BugReport::body(info, {}, std::nullopt, std::nullopt),
              QStringLiteral("What happened?\n"
                             "(What were you doing, and what went wrong? Steps to make it happen again help a lot.)\n"
                             "\n\n—\nOrvel 1.4\nDebian GNU/Linux 12 (bookworm)\nComputer: LENOVO 20XW, Intel(R) Core(TM) i7"));
    const QString crash = BugReport::body(info, {QStringLiteral("Orvel log.txt"), QStringLiteral("Orvel-1.txt")},
                                          QStringLiteral("Orvel-1.crash"), std::nullopt);
    EXPECT_TRUE(crash.startsWith(QStringLiteral("What happened?\n(Orvel quit unexpectedly. What were you doing just "
                                                "before?)\n")));
    EXPECT_TRUE(crash.endsWith(QStringLiteral("\nCrash: Orvel-1.crash\nAttached: Orvel log.txt, Orvel-1.txt")));
    // The last argument has three states: nullopt leaves the log section out, an empty list keeps
    // its heading with a placeholder, and a filled list puts each entry on its own line.
    EXPECT_TRUE(BugReport::body(info, {}, std::nullopt, QStringList())
                    .endsWith(QStringLiteral("i7\n\nOrvel’s recent log:\n(nothing logged recently)")));
    EXPECT_TRUE(BugReport::body(info, {}, std::nullopt, QStringList{QStringLiteral("a"), QStringLiteral("b")})
                    .endsWith(QStringLiteral("\n\nOrvel’s recent log:\na\nb")));
}

TEST(BugReportBody, SubjectCarriesTheVersionAndOnlyTheLogNamesTheBuild)
{
    EXPECT_EQ(BugReport::subject(info), QStringLiteral("Orvel bug report (version 1.4)"));
    EXPECT_EQ(BugReport::logAttachment(info, {}), QStringLiteral("Orvel 1.4 (build 57)\n(nothing logged recently)\n"));
    EXPECT_EQ(BugReport::logAttachment(info, {QStringLiteral("x"), QStringLiteral("y")}),
              QStringLiteral("Orvel 1.4 (build 57)\nx\ny\n"));
    EXPECT_EQ(BugReport::crashAttachmentName(QStringLiteral("Orvel-2026-12-14-1.crash")),
              QStringLiteral("Orvel-2026-12-14-1.txt"));
    // Just the last suffix is swapped, so the dot inside "x.y" stays.
    EXPECT_EQ(BugReport::crashAttachmentName(QStringLiteral("Orvel_x.y.ips")), QStringLiteral("Orvel_x.y.txt"));
}

// Log lines of one length each, so that the body's length can be set to the character.
QStringList linesOf(int count, int width)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::number(i).rightJustified(width, u'·');
    return lines;
}

TEST(BugReportMailLink, ABodyUnderTheLimitIsKeptWholeAndALongerOneLosesItsOldestLinesInTenths)
{
    // The length of everything but the log lines. The placeholder stands where the lines would go,
    // so its length is taken off again.
    const qsizetype bare = length(BugReport::body(info, {}, std::nullopt, QStringList()))
                           - length(QStringLiteral("(nothing logged recently)"));
    // One line that brings the body to exactly 6,000 characters: kept.
    const QStringList exact{QString(6000 - bare, u'é')};
    EXPECT_EQ(length(BugReport::mailtoBody(info, std::nullopt, exact)), 6000);
    EXPECT_EQ(BugReport::mailtoBody(info, std::nullopt, exact), BugReport::body(info, {}, std::nullopt, exact));
    // One more character: that line goes.
    const QStringList over{QString(6001 - bare, u'é')};
    // A tenth of one line rounds down to zero, but a round still drops at least one, which leaves
    // the empty log's placeholder.
    EXPECT_TRUE(BugReport::mailtoBody(info, std::nullopt, over).endsWith(QStringLiteral("(nothing logged recently)")));

    struct Case
    {
        int lines;
        int dropStep; // lines dropped per round
    };
    for (const Case c : {Case{9, 1}, Case{25, 2}, Case{100, 10}}) {
        SCOPED_TRACE(c.lines);
        // The lines fill the body to 6,001 characters: the first round drops `dropStep` of them, and that is enough.
        const int separators = c.lines - 1;
        // Joining n lines takes n − 1 line breaks, and the division rounds down. If 5,800
        // characters were left for 9 lines, the width would be 644 and 4 characters would be
        // missing.
        const int width = int((6001 - bare - separators) / c.lines);
        QStringList lines = linesOf(c.lines, width);
        const qsizetype missing = 6001 - length(BugReport::body(info, {}, std::nullopt, lines));
        // The shortfall goes on the newest line, which isn't among those dropped. The assertion
        // after it makes sure the body is one character over the limit before the cut is tested.
        lines.last().append(QString(missing, u'x'));
        ASSERT_EQ(length(BugReport::body(info, {}, std::nullopt, lines)), 6001);
        const QString body = BugReport::mailtoBody(info, std::nullopt, lines);
        EXPECT_EQ(body, BugReport::body(info, {}, std::nullopt, lines.mid(c.dropStep)));
    }
}

TEST(BugReportMailLink, ACrashIsNamedAndTheUserToldWhereItsReportIs)
{
    const QString body = BugReport::mailtoBody(info, QStringLiteral("Orvel-1.crash"), {});
    EXPECT_TRUE(body.contains(QStringLiteral("\nCrash: Orvel-1.crash\n")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("(nothing logged recently)\n\n(The crash report couldn’t be attached. "
                                             "It’s in the folder ~/.local/state/Orvel/crashes.)")));
}

TEST(BugReportLog, LinesAreTheNewestInTheirZoneWithTheirCategoryAndRedacted)
{
    const QStringList raw{
        QStringLiteral("2026-12-14T12:00:00.250Z app.orvel.App info: Card inserted: /media/al/CARD"),
        QStringLiteral("garbage"),
        QStringLiteral("2026-12-14T12:00:01.000Z app.orvel.ImportPrompt warning: No prompt: paused"),
        QStringLiteral("2026-12-14T12:00:02.000Z app.orvel.App info: Opened /home/al/x.mov"),
    };
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // Berlin is an hour ahead of UTC in December, so 12:00 becomes 13:00. The level is dropped,
    // the category keeps its last part, and a line without a timestamp is left out. Paths outside
    // the home folder are replaced as well.
    EXPECT_EQ(BugReport::recentLogLines(raw, 200, berlin, QStringLiteral("/home/al")),
              (QStringList{QStringLiteral("2026-12-14T13:00:00.250+01:00 [App] Card inserted: <path>"),
                           QStringLiteral("2026-12-14T13:00:01.000+01:00 [ImportPrompt] No prompt: paused"),
                           QStringLiteral("2026-12-14T13:00:02.000+01:00 [App] Opened <path>")}));
    // The limit keeps the newest lines but leaves them oldest first.
    EXPECT_EQ(BugReport::recentLogLines(raw, 2, QTimeZone(QByteArrayLiteral("UTC")), QStringLiteral("/home/al")),
              (QStringList{QStringLiteral("2026-12-14T12:00:01.000Z [ImportPrompt] No prompt: paused"),
                           QStringLiteral("2026-12-14T12:00:02.000Z [App] Opened <path>")}));
    EXPECT_TRUE(BugReport::recentLogLines(raw, 0, berlin, {}).isEmpty());

    QStringList many;
    for (int i = 0; i < 250; ++i)
        many << QStringLiteral("2026-12-14T12:00:00.000Z app.orvel.App info: line %1").arg(i);
    const QStringList newest = BugReport::recentLogLines(many, 200, berlin, {});
    ASSERT_EQ(newest.size(), 200);
    // All 250 lines carry the same time, so their place in the list decides: 250 − 200 = 50 is the
    // first one kept.
    EXPECT_TRUE(newest.first().endsWith(QStringLiteral("line 50")));
    EXPECT_TRUE(newest.last().endsWith(QStringLiteral("line 249")));
}

TEST(BugReportMachine, FactsComeFromTheFirmwareAndTheProcessorList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const BugReport::MachineSources sources{dir.filePath(QStringLiteral("dmi")), dir.filePath(QStringLiteral("cpuinfo"))};
    // Neither source exists yet, so both facts fall back to a fixed text.
    EXPECT_EQ(BugReport::machineModel(sources), QStringLiteral("Unknown Computer"));
    EXPECT_EQ(BugReport::chip(sources), QStringLiteral("Unknown processor"));

    ASSERT_TRUE(writeFile(sources.dmiFolder + QStringLiteral("/sys_vendor"), "LENOVO\n"));
    ASSERT_TRUE(writeFile(sources.dmiFolder + QStringLiteral("/product_name"), " \t20XW\n"));
    ASSERT_TRUE(writeFile(sources.cpuInfo, "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                           "model name\t: Intel(R) Core(TM) i7-1185G7 @ 3.00GHz\n\nprocessor\t: 1\n"
                                           "model name\t: other\n"));
    // Each firmware string is trimmed before the two are joined by a space. The chip comes from
    // the first "model name", so the second processor's "other" is ignored.
    EXPECT_EQ(BugReport::machineModel(sources), QStringLiteral("LENOVO 20XW"));
    EXPECT_EQ(BugReport::chip(sources), QStringLiteral("Intel(R) Core(TM) i7-1185G7 @ 3.00GHz"));

    ASSERT_TRUE(writeFile(sources.dmiFolder + QStringLiteral("/product_name"), "LENOVO ThinkPad\0junk"));
    // A product name that already begins with the vendor doesn't get it a second time.
    EXPECT_EQ(BugReport::machineModel(sources), QStringLiteral("LENOVO ThinkPad"));
    ASSERT_TRUE(writeFile(sources.dmiFolder + QStringLiteral("/sys_vendor"), " \n"));
    // A string of nothing but white space counts as absent.
    EXPECT_EQ(BugReport::firmwareString(sources.dmiFolder + QStringLiteral("/sys_vendor")), std::nullopt);

    ASSERT_TRUE(writeFile(sources.cpuInfo, "processor\t: 0\nHardware\t: BCM2835\nModel\t: Raspberry Pi 4\n"));
    // Without a "model name" the "Hardware" entry is used, ahead of "Model".
    EXPECT_EQ(BugReport::chip(sources), QStringLiteral("BCM2835"));
}

} // namespace
