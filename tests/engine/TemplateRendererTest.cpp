/*
 * Turns naming templates into folder and file names for made-up clips and compares them with
 * expected strings, mostly row by row from tables. Template text is parsed first, then rendered
 * against a clip and a context of project, camera and card; a folder level becomes a string that a
 * finishing step makes usable, while a file stem keeps its sequence number apart until a name is
 * asked for. Dates depend on the process-wide time zone, which therefore has to be set before the
 * first test. The last test checks a separate helper that condenses free text into a name.
 */
#include "engine/NamingTemplates.h"
#include "engine/Renamer.h"
#include "engine/TemplateRenderer.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <utility>

namespace {

// Names keep the zone that was current when the first name of the program was rendered, and other tests of this program
// render names too: the zone is set before any test of the program runs.
class BerlinTime : public ::testing::Environment
{
public:
    // Google Test calls this after static initialization and before it constructs the first
    // fixture. The variable belongs to the whole process, so tests from other source files in the
    // same program run in this zone too.
    void SetUp() override { qputenv("TZ", "Europe/Berlin"); }
};
// Registration happens as a side effect of initializing this pointer, so nothing reads it
// afterwards. Google Test takes ownership of the environment and deletes it; deleting it here as
// well would free it twice.
[[maybe_unused]] const ::testing::Environment *const berlinTime = ::testing::AddGlobalTestEnvironment(new BerlinTime);

// A new fixture is constructed for each test, so the clip and context below start out the same
// every time.
class TemplateRendererTest : public ::testing::Test
{
protected:

    // The zone is given explicitly, so the instant is right even if the fixture is built under
    // another local zone.
    static QDateTime berlin(int y, int mo, int d, int h, int mi, int s)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Berlin"));
    }

    // Only the paths and the two dates are filled in. A date left out stays nullopt, which is how
    // the date test reaches the fallbacks from creation to modification date and on to the current
    // time.
    static Clip clip(const QString &name, std::optional<QDateTime> created = std::nullopt,
                     std::optional<QDateTime> modified = std::nullopt)
    {
        Clip c;
        c.url = u"/media/root/CARD1/DCIM/" + name;
        c.relativePath = u"DCIM/" + name;
        c.creationDate = created;
        c.modificationDate = modified;
        return c;
    }

    // Parses the text as a folder template that must consist of exactly one level. EXPECT is used
    // because ASSERT needs a function returning void; after a failure an empty level is returned,
    // so the test goes on instead of reading a missing value.
    static TemplateLevel level(const QString &text)
    {
        const auto parsed = NamingTemplate::parse(text, NamingTemplate::Kind::folder).parsed;
        EXPECT_TRUE(parsed && parsed->components.size() == 1) << text.toStdString();
        return parsed && !parsed->components.isEmpty() ? parsed->components.front() : TemplateLevel();
    }

    // Parses the text as a file template, the kind in which these tests use {seq}. A parse failure
    // is reported with the text and an empty template stands in.
    static NamingTemplate fileTemplate(const QString &text)
    {
        const auto parsed = NamingTemplate::parse(text, NamingTemplate::Kind::file).parsed;
        EXPECT_TRUE(parsed) << text.toStdString();
        return parsed.value_or(NamingTemplate());
    }

    // This has to stay above c0001, because members are initialized in the order of their
    // declaration and the clip copies this date. Clocks go back in Berlin that night, but 14:30:05
    // comes after the change and is unambiguous.
    const QDateTime when = berlin(2026, 10, 25, 14, 30, 5);
    const Clip c0001 = clip(QStringLiteral("C0001.MP4"), when);
    const NamingContext trip{QStringLiteral("Trip"), QStringLiteral("A7"), QStringLiteral("CARD1")};
};

} // namespace

TEST_F(TemplateRendererTest, FolderLevelsDropAJoinerPerEmptyValue)
{
    struct Case
    {
        QString level, project, camera, card, out;
    };
    // A null string stands for a value the user left empty.
    const QString trip = QStringLiteral("Trip"), a7 = QStringLiteral("A7"), none;
    // The rows fix which separators go with an empty value. Without a project,
    // {date}_{project}_{camera} loses one underscore and gives 2026-10-25_A7, and a double
    // underscore goes as a whole. Text containing letters stays, so x{project}_y gives x_y. A
    // project of blanks counts as empty, and a slash inside a value becomes a hyphen so that it
    // cannot open another folder.
    const Case cases[] = {
        {QStringLiteral("{date}_{project}_{camera}"), trip, a7, none, QStringLiteral("2026-10-25_Trip_A7")},
        {QStringLiteral("{date}_{project}_{camera}"), none, a7, none, QStringLiteral("2026-10-25_A7")},
        {QStringLiteral("{date}_{project}_{camera}"), trip, none, none, QStringLiteral("2026-10-25_Trip")},
        {QStringLiteral("{date}_{project}_{camera}"), none, none, none, QStringLiteral("2026-10-25")},
        {QStringLiteral("{project}_{date}"), none, a7, none, QStringLiteral("2026-10-25")},
        {QStringLiteral("{project}_{camera}"), none, none, none, QString()},
        {QStringLiteral("{date} - {project}"), none, a7, none, QStringLiteral("2026-10-25")},
        {QStringLiteral("x{project}_y"), none, a7, none, QStringLiteral("x_y")},
        {QStringLiteral("{date}_{project}_{camera}_{card}"), none, none, QStringLiteral("CARD1"),
         QStringLiteral("2026-10-25_CARD1")},
        {QStringLiteral("{project}_{camera}_{date}"), none, none, none, QStringLiteral("2026-10-25")},
        {QStringLiteral("{date}__{project}"), none, none, none, QStringLiteral("2026-10-25")},
        {QStringLiteral("Shoot {project}"), none, none, none, QStringLiteral("Shoot ")}, // words are no joiner
        {QStringLiteral("{project}"), QStringLiteral("a/b"), none, none, QStringLiteral("a-b")},
        {QStringLiteral("{project}"), QStringLiteral(".hidden"), none, none, QStringLiteral("hidden")},
        {QStringLiteral("{date}_{project}"), QStringLiteral("   "), none, none, QStringLiteral("2026-10-25")},
        {QStringLiteral("{type}-{original}-{ext}"), none, none, none, QStringLiteral("Video-C0001-mp4")},
        {QStringLiteral("{year}.{month}.{day} {time}"), none, none, none, QStringLiteral("2026.10.25 143005")},
    };
    for (const Case &c : cases) {
        const NamingContext context{c.project, c.camera, c.card};
        EXPECT_EQ(TemplateRenderer::renderLevel(level(c.level), c0001, context), c.out) << c.level.toStdString();
    }
    // With every value empty the level renders to an empty string, as in the table. The fallback
    // name comes from finish, so a caller that skips it can end up with an empty folder name.
    EXPECT_EQ(TemplateRenderer::finish(TemplateRenderer::renderLevel(level(QStringLiteral("{project}_{camera}")),
                                                                     c0001, NamingContext())),
              QStringLiteral("Untitled"));
}

TEST_F(TemplateRendererTest, FileNamesKeepEveryJoiner)
{
    const NamingContext noProject{QString(), QStringLiteral("A7"), QStringLiteral("CARD1")};
    const auto stem = TemplateRenderer::fileStem(fileTemplate(QStringLiteral("{date}_{project}_{seq}")), c0001,
                                                 noProject);
    // The empty project leaves both underscores, unlike in a folder level, and 7 is padded to the
    // default width of four digits.
    EXPECT_EQ(stem.name(7), QStringLiteral("2026-10-25__0007"));
    // The width is a minimum: 123 is longer than two digits and is written in full.
    EXPECT_EQ(TemplateRenderer::fileStem(fileTemplate(QStringLiteral("{date}_{seq:2}")), c0001, trip).name(123),
              QStringLiteral("2026-10-25_123"));
}

TEST_F(TemplateRendererTest, FileStems)
{
    using Stem = TemplateRenderer::FileStem;
    struct Case
    {
        QString text;
        // In order: the text before the number, the digit width (nullopt without {seq}), the text
        // after the number, the start of that text up to the first {original}, {time} or {ext},
        // and a flag. In these rows the flag is true just when that start is the whole text after
        // the number.
        Stem stem;
    };
    // In the fourth row the text after the number is -A7_143005xCARD1. Its fixed start ends before
    // {time}, giving -A7_ and a false flag, although the card behind it comes from the context.
    const Case cases[] = {
        {QStringLiteral("{date}_{project}_{seq}"), Stem{QStringLiteral("2026-10-25_Trip_"), 4, {}, {}, true}},
        {QStringLiteral("{seq:3}_{original}"), Stem{{}, 3, QStringLiteral("_C0001"), QStringLiteral("_"), false}},
        {QStringLiteral("{date}"), Stem{QStringLiteral("2026-10-25"), std::nullopt, {}, {}, true}},
        {QStringLiteral("{project}-{seq}-{camera}_{time}x{card}"),
         Stem{QStringLiteral("Trip-"), 4, QStringLiteral("-A7_143005xCARD1"), QStringLiteral("-A7_"), false}},
        {QStringLiteral("{seq}{ext}"), Stem{{}, 4, QStringLiteral("mp4"), {}, false}},
        {QStringLiteral("{project}_{seq}_{camera}"), Stem{QStringLiteral("Trip_"), 4, QStringLiteral("_A7"),
                                                          QStringLiteral("_A7"), true}},
    };
    for (const Case &c : cases) {
        const Stem stem = TemplateRenderer::fileStem(fileTemplate(c.text), c0001, trip);
        EXPECT_EQ(stem, c.stem) << c.text.toStdString();
    }

    const Stem original = TemplateRenderer::fileStem(fileTemplate(QStringLiteral("{seq:3}_{original}")), c0001, trip);
    EXPECT_EQ(original.name(1), QStringLiteral("001_C0001"));
    EXPECT_EQ(original.name(12345), QStringLiteral("12345_C0001"));
    // Without a number only the digits are missing; the underscore that followed them stays.
    EXPECT_EQ(original.name(std::nullopt), QStringLiteral("_C0001"));
    const Stem dateOnly = TemplateRenderer::fileStem(fileTemplate(QStringLiteral("{date}")), c0001, trip);
    // The template has no {seq}, so the number passed in has no effect and different numbers give
    // the same name.
    EXPECT_EQ(dateOnly.name(5), QStringLiteral("2026-10-25"));
    // A stem whose text is cut before the number no longer shows it.
    const NamingContext longProject{QString(190, u'p'), {}, {}};
    // The full name would be 190 + 1 + 4 = 195 characters, and the cut at 180 falls inside the
    // project. Counting up cannot make such names differ, so code looking for a free name must not
    // rely on that alone.
    const Stem cut = TemplateRenderer::fileStem(fileTemplate(QStringLiteral("{project}_{seq}")), c0001, longProject);
    EXPECT_EQ(cut.name(1), cut.name(2));
    EXPECT_EQ(cut.name(1), QString(180, u'p'));
}

TEST_F(TemplateRendererTest, DatesFollowTheClipAndTheCapturedZone)
{
    const TemplateLevel dateTime = level(QStringLiteral("{date} {time}"));
    const QDateTime modified = berlin(2025, 3, 14, 9, 26, 53);
    struct Case
    {
        Clip file;
        // A date given here wins over both dates of the clip, as the third row shows.
        std::optional<QDateTime> given;
        QString out;
    };
    // Berlin is two hours ahead until 01:00 UTC on 25 October. Adding 7200 seconds gives 00:30
    // UTC, which is 02:30 summer time; adding 10800 gives 01:30 UTC, which is 02:30 winter time.
    // Clips shot an hour apart can thus get the same name.
    const QDateTime utc = QDateTime(QDate(2026, 10, 24), QTime(22, 30, 0), Qt::UTC);
    const Case cases[] = {
        {clip(QStringLiteral("A.MP4"), when, modified), std::nullopt, QStringLiteral("2026-10-25 143005")},
        {clip(QStringLiteral("A.MP4"), std::nullopt, modified), std::nullopt, QStringLiteral("2025-03-14 092653")},
        {clip(QStringLiteral("A.MP4"), when, modified), modified, QStringLiteral("2025-03-14 092653")},
        // Summer time: 22:30 UTC is already the next day in Berlin.
        {clip(QStringLiteral("A.MP4"), utc), std::nullopt, QStringLiteral("2026-10-25 003000")},
        // The night the clocks go back: the same wall time twice, an hour apart.
        {clip(QStringLiteral("A.MP4"), utc.addSecs(7200)), std::nullopt, QStringLiteral("2026-10-25 023000")},
        {clip(QStringLiteral("A.MP4"), utc.addSecs(10800)), std::nullopt, QStringLiteral("2026-10-25 023000")},
        // Winter time: one hour ahead of UTC.
        {clip(QStringLiteral("A.MP4"), QDateTime(QDate(2026, 1, 1), QTime(23, 30, 0), Qt::UTC)), std::nullopt,
         QStringLiteral("2026-01-02 003000")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateRenderer::renderLevel(dateTime, c.file, trip, c.given), c.out) << c.out.toStdString();

    // A clip with no dates is named after the current time. The clock is read before and after
    // rendering, and either day is accepted, because midnight may pass in between.
    const QDateTime before = QDateTime::currentDateTime();
    const QString now = TemplateRenderer::renderLevel(level(QStringLiteral("{date}")), clip(QStringLiteral("A")), trip);
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_TRUE(now == before.toString(QStringLiteral("yyyy-MM-dd")) || now == after.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(TemplateRendererTest, FileTokens)
{
    struct Case
    {
        QString name, out;
    };
    const TemplateLevel tokens = level(QStringLiteral("{type}.{original}.{ext}"));
    // The type goes with the extension, whatever its case, and {ext} is written in lower case.
    // Only the last dot splits the name, so a.b.JPG keeps a.b as its original. README has no
    // extension, yet the dot before the empty {ext} stays.
    const Case cases[] = {
        {QStringLiteral("C0001.MP4"), QStringLiteral("Video.C0001.mp4")},
        {QStringLiteral("DSC1.ARW"), QStringLiteral("Photo.DSC1.arw")},
        {QStringLiteral("ZOOM0001.WAV"), QStringLiteral("Audio.ZOOM0001.wav")},
        {QStringLiteral("C0001M01.XML"), QStringLiteral("Other.C0001M01.xml")},
        {QStringLiteral("README"), QStringLiteral("Other.README.")},
        {QStringLiteral("a.b.JPG"), QStringLiteral("Photo.a.b.jpg")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateRenderer::renderLevel(tokens, clip(c.name, when), trip), c.out) << c.name.toStdString();
}

TEST_F(TemplateRendererTest, Finish)
{
    struct Case
    {
        QString in, out;
    };
    // The limit is 180 characters. In the row with 166 letters the partial suffix adds 14 and
    // fills it exactly, so the suffix has to be looked for after the cut. Only its hyphen changes
    // and the case of the letters is kept; the suffix counts only at the very end and with its
    // leading dot.
    const Case cases[] = {
        {QString(200, u'a'), QString(180, u'a')},
        {QString(), QStringLiteral("Untitled")},
        {QStringLiteral("   "), QStringLiteral("Untitled")},
        {QStringLiteral("..."), QStringLiteral("Untitled")},
        {QStringLiteral(" a/b "), QStringLiteral("a-b")},
        {QString(179, u'a') + QStringLiteral("  b"), QString(179, u'a') + u' '}, // nothing is trimmed after the cut
        // A finished name never looks like a copy in progress.
        {QStringLiteral("clip.orvel-partial"), QStringLiteral("clip.orvel_partial")},
        {QStringLiteral("clip.mp4.ORVEL-Partial"), QStringLiteral("clip.mp4.ORVEL_Partial")},
        {QStringLiteral("clip.pimbrook-partial"), QStringLiteral("clip.pimbrook_partial")},
        // …also when the cut to length is what makes it end so.
        {QString(166, u'a') + QStringLiteral(".orvel-partialxyz"), QString(166, u'a') + QStringLiteral(".orvel_partial")},
        {QStringLiteral("clip.orvel-partial.mp4"), QStringLiteral("clip.orvel-partial.mp4")},
        {QStringLiteral("orvel-partial"), QStringLiteral("orvel-partial")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateRenderer::finish(c.in), c.out) << c.in.toStdString();
    // An extension is passed without its dot, so here the bare suffix text is rewritten, while
    // finish leaves the same text alone.
    for (const auto &[ext, finished] : {std::pair{"orvel-partial", "orvel_partial"},
                                        std::pair{"Pimbrook-Partial", "Pimbrook_Partial"}, std::pair{"mp4", "mp4"},
                                        std::pair{"", ""}, std::pair{"partial", "partial"}})
        EXPECT_EQ(TemplateRenderer::finishExtension(QString::fromLatin1(ext)), QString::fromLatin1(finished)) << ext;

    // 200 characters of a letter and a combining mark: cut between characters, never inside one, and short
    // enough in bytes that an extension and the partial suffix still fit in 255.
    QString marks;
    for (int i = 0; i < 200; ++i)
        marks += QStringLiteral("é");
    const QString finished = TemplateRenderer::finish(marks);
    EXPECT_TRUE(finished.endsWith(QStringLiteral("é")));
    // 220 bytes leave 35 of the 255 for the extension and the suffix. For this text the byte limit
    // is reached before the 180 characters are.
    EXPECT_LE(finished.toUtf8().size(), 220);
    EXPECT_EQ(finished, marks.left(finished.size()));
    const QString kana = QString(200, QChar(0x30AB));
    // Each of these characters takes three bytes in UTF-8: 73 make 219, and one more would make
    // 222 and pass the limit of 220.
    EXPECT_EQ(TemplateRenderer::finish(kana), QString(73, QChar(0x30AB)));
}

TEST_F(TemplateRendererTest, ContextPlaceholders)
{
    const NamingContext filled = NamingContext{QStringLiteral("Trip"), QString(), QStringLiteral(" ")}.fillingBlanks();
    // Only an empty value gets its placeholder; a single blank is kept, although rendering treats
    // blanks as empty. The extra parentheses keep the macro from splitting its arguments at the
    // commas inside the braces.
    EXPECT_EQ(filled, (NamingContext{QStringLiteral("Trip"), QStringLiteral("Camera"), QStringLiteral(" ")}));
    EXPECT_EQ(NamingContext().fillingBlanks(),
              (NamingContext{QStringLiteral("Project"), QStringLiteral("Camera"), QStringLiteral("Card")}));
}

TEST(Renamer, SanitizeName)
{
    struct Case
    {
        QString in;
        int maxLength;
        QString out;
    };
    // Blanks, underscores and dots are dropped and the next word starts with a capital, while an
    // inner hyphen stays and starts no new word. Capitalizing can lengthen the text, as ß becomes
    // SS. The length limit covers the result: 70 letters at a limit of 60 give one capital and 59
    // small letters.
    const Case cases[] = {
        {QStringLiteral("my camera"), 60, QStringLiteral("MyCamera")},
        {QStringLiteral("sony a7S III"), 60, QStringLiteral("SonyA7SIII")},
        {QStringLiteral("sony-a7s"), 60, QStringLiteral("Sony-a7s")},
        {QStringLiteral("--trip--"), 60, QStringLiteral("Trip")},
        {QStringLiteral("a_b.c"), 60, QStringLiteral("ABC")},
        {QStringLiteral("   "), 60, QString()},
        {QStringLiteral("été"), 60, QStringLiteral("Été")},
        {QStringLiteral("e\u0301t\u0301"), 60, QStringLiteral("E\u0301t\u0301")},
        {QStringLiteral("straße ßig"), 60, QStringLiteral("StraßeSSig")},
        {QStringLiteral("٣ and 3"), 60, QStringLiteral("And3")},
        {QStringLiteral("東京 trip"), 60, QStringLiteral("東京Trip")},
        {QStringLiteral("📷 cam"), 60, QStringLiteral("Cam")},
        {QString(70, u'a'), 60, u'A' + QString(59, u'a')},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Renamer::sanitizeName(c.in, c.maxLength), c.out) << c.in.toStdString();
}
