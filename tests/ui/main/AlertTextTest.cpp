/*
 * Pins the wording of the questions asked before a card is formatted, offloaded again or has its
 * history forgotten. For formatting, counts in a FormatReadiness go through FormatAlert::text and
 * formatTitle, which give the title, the message and the button. The message is a row of
 * paragraphs: what was copied, what would be lost, the warning and the tip. The ReoffloadAlert
 * texts need only a card name, a file count and, for forgetting, whether the card is ready to
 * format. A change of wording in the program has to be made here too.
 */
#include "ui/main/FormatAlert.h"
#include "ui/main/ReoffloadAlert.h"

#include <QDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Begins with its own blank line, so a test can append it straight to the paragraph before. The
// last paragraph of a format message is compared with it.
constexpr char tip[] = "\n\nTip: formatting in your camera is usually best, because it sets the card up exactly the way "
                       "the camera expects.";

// Counts all bytes as verified and leaves short clips, ignored items and the copies folder as they
// are by default; a test sets those it needs.
FormatReadiness readiness(qint64 files, qint64 bytes)
{
    FormatReadiness r;
    r.fileCount = files;
    r.totalBytes = bytes;
    r.verifiedBytes = bytes;
    return r;
}

TEST(FormatAlert, AllVerifiedWithTheCopiesFolderInTheHomeFolder)
{
    FormatReadiness r = readiness(12, 4'200'000'000);
    // Takes the home folder of whoever runs the test, so the expected “~” holds on every machine.
    // Sizes count in thousands: 4,200,000,000 bytes show as 4.2 GB.
    r.copiesFolder = QDir::homePath() + QStringLiteral("/Footage/A001");
    const AlertText text = FormatAlert::text(QStringLiteral("CARD_A"), r, {});
    EXPECT_EQ(text.title, QStringLiteral("Format “CARD_A”?"));
    EXPECT_EQ(text.message, QStringLiteral("All 12 files (4.2 GB) on this card were copied and verified to "
                                           "~/Footage/A001.\n\nFormatting erases everything on “CARD_A”. This can’t "
                                           "be undone.")
                                + QString::fromUtf8(tip));
    EXPECT_EQ(FormatAlert::formatTitle(r), QStringLiteral("Format"));
}

TEST(FormatAlert, OneFileWithoutAFolder)
{
    const AlertText text = FormatAlert::text(QStringLiteral("X"), readiness(1, 1000), {});
    // Without a folder the sentence ends right after “verified”. A single file changes “All” to
    // “The 1 file”, but the verb stays “were”.
    EXPECT_TRUE(text.message.startsWith(QStringLiteral("The 1 file (1 KB) on this card were copied and verified.\n\n")))
        << qPrintable(text.message);
}

TEST(FormatAlert, ShortClipsAndIgnoredItemsAreNamedAsLost)
{
    struct Case
    {
        // Files and clips are counted apart, since one clip can consist of several files: the
        // first case has 2 short files that make 1 short clip.
        qint64 files, shortFiles, shortClips, ignored;
        const char *opening, *shortPart, *ignoredPart, *button;
    };
    // The opening counts the files less the short ones: 11 − 2 gives “The other 9 files”, 3 − 3
    // gives 0, and 2 − 1 gives “The 1 other file”. With no short files it is “All 5 files”. The
    // lost part and the button count clips instead, and the clip count picks “has” or “have”.
    // Ignored items alone leave the button at “Format”.
    const Case cases[] = {
        {11, 2, 1, 0, "The other 9 files", "1 short clip (skipped by “Skip videos shorter than”) has no copy and will "
                                           "be lost", nullptr, "Format and Discard 1 Short Clip"},
        {3, 3, 3, 2, "The other 0 files", "3 short clips (skipped by “Skip videos shorter than”) have no copy and "
                                          "will be lost", "2 ignored items (system files and your ignore list) "
                                                          "weren’t copied and will be erased too",
         "Format and Discard 3 Short Clips"},
        {2, 1, 1, 1, "The 1 other file", "1 short clip", "1 ignored item (system files and your ignore list) weren’t "
                                                         "copied and will be erased too", "Format and Discard 1 Short "
                                                                                          "Clip"},
        {5, 0, 0, 1, "All 5 files", nullptr, "1 ignored item", "Format"},
    };
    for (const Case &c : cases) {
        // Zero bytes make each opening end in “(Zero KB)”, so one check fits all cases.
        FormatReadiness r = readiness(c.files, 0);
        r.shortSkippedFiles = c.shortFiles;
        r.shortSkippedClips = c.shortClips;
        r.ignoredItems = c.ignored;
        const QString message = FormatAlert::text(QStringLiteral("C"), r, {}).message;
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.opening) + QStringLiteral(" (Zero KB)"))) << qPrintable(message);
        // The full stop and blank line in front prove that the part opens a paragraph of its own.
        // Where no short clip is expected, the words must not occur anywhere in the message.
        if (c.shortPart) {
            EXPECT_TRUE(message.contains(QStringLiteral(".\n\n") + QString::fromUtf8(c.shortPart)))
                << qPrintable(message);
        } else {
            EXPECT_FALSE(message.contains(QStringLiteral("short clip")));
        }
        if (c.ignoredPart) {
            EXPECT_TRUE(message.contains(QStringLiteral(".\n\n") + QString::fromUtf8(c.ignoredPart)))
                << qPrintable(message);
        }
        // Matching the end shows that the warning and the tip come last, whichever parts stand
        // before them.
        EXPECT_TRUE(message.endsWith(QStringLiteral(".\n\nFormatting erases everything on “C”. This can’t be undone.")
                                     + QString::fromUtf8(tip)));
        EXPECT_EQ(FormatAlert::formatTitle(r), QString::fromUtf8(c.button));
    }
}

TEST(FormatAlert, AbbreviatesTheHomeFolderOnlyAtAFolderBoundary)
{
    // The home folder is passed in, so these results do not depend on the user running the test.
    const QString home = QStringLiteral("/home/al");
    EXPECT_EQ(FormatAlert::abbreviatingHome(QStringLiteral("/home/al/Footage"), home), QStringLiteral("~/Footage"));
    EXPECT_EQ(FormatAlert::abbreviatingHome(QStringLiteral("/home/al"), home), QStringLiteral("~"));
    // “/home/alice” starts with the same letters as “/home/al”, but no slash follows them, so the
    // path has to stay whole. With “/” as home, every absolute path would match, and nothing is
    // shortened.
    EXPECT_EQ(FormatAlert::abbreviatingHome(QStringLiteral("/home/alice/Footage"), home),
              QStringLiteral("/home/alice/Footage"));
    EXPECT_EQ(FormatAlert::abbreviatingHome(QStringLiteral("/media/al/CARD"), QStringLiteral("/")),
              QStringLiteral("/media/al/CARD"));
}

TEST(ReoffloadAlert, EverythingAndForgetTexts)
{
    // The quotes inside the card's name are kept as they are, within the quotes the title adds.
    const AlertText one = ReoffloadAlert::everythingText(QStringLiteral("A “B”"), 1);
    EXPECT_EQ(one.title, QStringLiteral("Re-offload everything on “A “B””?"));
    EXPECT_EQ(one.message, QStringLiteral("The 1 file will be copied and verified again as new copies, including ones "
                                          "already offloaded. Existing copies are never overwritten: the usual naming "
                                          "rules apply, so new copies get the next sequence number, or “_2” at the end "
                                          "of the name."));
    // The count is written without a thousands separator, as 1250, and zero takes the plural form.
    EXPECT_TRUE(ReoffloadAlert::everythingText(QStringLiteral("C"), 1250).message.startsWith(QStringLiteral("All 1250 files will")));
    EXPECT_TRUE(ReoffloadAlert::everythingText(QStringLiteral("C"), 0).message.startsWith(QStringLiteral("All 0 files will")));

    // The last argument tells that the card is ready to format now. It adds the closing paragraph,
    // since forgetting the history takes that readiness away.
    const AlertText forget = ReoffloadAlert::forgetText(QStringLiteral("CARD"), 1, true);
    EXPECT_EQ(forget.title, QStringLiteral("Forget the offload history of “CARD”?"));
    EXPECT_EQ(forget.message, QStringLiteral("Orvel will forget the 1 file it offloaded from this card, so they show as "
                                             "new and are copied again next time. The copies already at the "
                                             "destination aren’t touched.\n\nUntil this card is offloaded again, it "
                                             "won’t be ready to format."));
    EXPECT_TRUE(ReoffloadAlert::forgetText(QStringLiteral("C"), 2, true).message.startsWith(QStringLiteral("Orvel will forget the 2 files it")));
    // Of a card that is not ready to format, the question says nothing of formatting.
    EXPECT_EQ(ReoffloadAlert::forgetText(QStringLiteral("CARD"), 3, false).message,
              QStringLiteral("Orvel will forget the 3 files it offloaded from this card, so they show as new and are "
                             "copied again next time. The copies already at the destination aren’t touched."));
    // Asked again, it first says what changed.
    EXPECT_TRUE(ReoffloadAlert::forgetText(QStringLiteral("CARD"), 3, true, QStringLiteral("CARD is ready to format now."))
                    .message.startsWith(QStringLiteral("CARD is ready to format now.\n\nOrvel will forget the 3 files")));
}

// The short clips a format would lose are named with the rule that left them, and its length.
TEST(FormatAlert, NamesTheShortClipRuleWithItsLength)
{
    // Each tuple holds the clips, the limit in words and the phrase expected. The limit is put
    // inside the quoted rule as it stands, so the caller has to choose “second” or “seconds”; the
    // clip count picks “has” or “have”. With an empty limit, as in the tests above, the rule is
    // quoted without a length.
    for (const auto &[clips, limit, words] :
         {std::tuple{1, "1 second", "1 short clip (skipped by “Skip videos shorter than 1 second”) has no copy"},
          std::tuple{2, "3 seconds", "2 short clips (skipped by “Skip videos shorter than 3 seconds”) have no copy"}}) {
        FormatReadiness r = readiness(4, 0);
        r.shortSkippedFiles = clips;
        r.shortSkippedClips = clips;
        const QString message = FormatAlert::text(QStringLiteral("C"), r, QString::fromUtf8(limit)).message;
        EXPECT_TRUE(message.contains(QString::fromUtf8(words))) << qPrintable(message);
    }
}

} // namespace
