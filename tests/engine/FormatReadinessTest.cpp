/*
 * Checks how a card's listing becomes counts and a sentence saying why the card should not be
 * erased. FormatReadiness is built from an inventory and the short clips left out of the offload,
 * and pendingText words what is outstanding. notReadyReason judges an inventory again just before
 * an erase, against the keys of files that may be lost, and copiesOnCardReason looks at where the
 * copies lie. Each gives no value when it has no objection, and one reason when there are several.
 */
#include "engine/FormatReadiness.h"

#include <gtest/gtest.h>

namespace {

// The keys made below match only if notReadyReason is given this same identity.
const QString identity = QStringLiteral("UUID-1");

// Size and time have fixed defaults, so two calls with one path give the same ledger key, and a
// case changes the key by passing another size or time.
Clip clip(const char *path, qint64 size = 100, qint64 seconds = 1'700'000'000)
{
    Clip c;
    c.relativePath = QString::fromUtf8(path);
    c.url = QStringLiteral("/media/u/CARD/") + c.relativePath;
    c.size = size;
    c.modificationDate = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return c;
}

// A short clip and its sidecar that the short-clip rule leaves on the card.
ShortClipSkip shortSkip()
{
    ShortClipSkip skip;
    skip.clips = {clip("DCIM/C0002.MP4")};
    // The ids cover both files while clips holds the clip alone, so two skipped files count as one
    // short clip.
    skip.ids = {QStringLiteral("DCIM/C0002.MP4"), QStringLiteral("DCIM/C0002.XML")};
    skip.sidecarCounts = {{QStringLiteral("DCIM/C0002.MP4"), 1}};
    return skip;
}

QSet<QString> keys(std::initializer_list<Clip> clips)
{
    QSet<QString> result;
    for (const Clip &c : clips)
        result.insert(c.ledgerKey(identity));
    return result;
}

} // namespace

// A new file counts either as not offloaded or as skipped: of C0001, C0002 and C0002's sidecar,
// the last two are skipped, which gives 1 file not offloaded and 2 skipped files in 1 clip.
TEST(FormatReadiness, CountsAndThePendingLine)
{
    struct Case
    {
        const char *what;
        CardInventory inventory;
        ShortClipSkip skip;
        qint64 notOffloaded, shortFiles, shortClips;
        std::optional<QString> pending;
    };
    // New files are reported before missing copies, and missing copies before unreadable items. A
    // skip counts only for files still listed as new, so one whose files are all offloaded adds
    // nothing.
    const Case cases[] = {
        {"an empty card", {}, {}, 0, 0, 0, std::nullopt},
        {"everything offloaded", {.offloaded = {clip("A.MP4"), clip("B.MP4")}}, {}, 0, 0, 0, std::nullopt},
        {"a new file beside a short clip and its sidecar",
         {.newClips = {clip("DCIM/C0001.MP4"), clip("DCIM/C0002.MP4"), clip("DCIM/C0002.XML")}}, shortSkip(), 1, 2,
         1, QStringLiteral("1 file not yet offloaded")},
        {"only the short clip left",
         {.newClips = {clip("DCIM/C0002.MP4"), clip("DCIM/C0002.XML")}, .offloaded = {clip("DCIM/C0001.MP4")}},
         shortSkip(), 0, 2, 1, QStringLiteral("1 short clip not offloaded")},
        {"new files are reported before missing copies",
         {.newClips = {clip("A.MP4"), clip("B.MP4")}, .missing = {clip("C.MP4")}}, {}, 2, 0, 0,
         QStringLiteral("2 files not yet offloaded")},
        {"a missing copy", {.offloaded = {clip("A.MP4")}, .missing = {clip("C.MP4")}}, {}, 0, 0, 0,
         QStringLiteral("1 copy missing at the destination")},
        {"missing copies", {.missing = {clip("C.MP4"), clip("D.MP4")}}, {}, 0, 0, 0,
         QStringLiteral("2 copies missing at the destination")},
        {"a skip naming offloaded clips counts nowhere",
         {.offloaded = {clip("DCIM/C0002.MP4"), clip("DCIM/C0002.XML")}}, shortSkip(), 0, 0, 0, std::nullopt},
        {"an unreadable folder on an offloaded card",
         {.offloaded = {clip("A.MP4")}, .unreadable = {QStringLiteral("PRIVATE")}}, {}, 0, 0, 0,
         QStringLiteral("1 item couldn’t be read")},
        {"unreadable items after missing copies",
         {.missing = {clip("A.MP4")}, .unreadable = {QStringLiteral("X"), QStringLiteral("Y")}}, {}, 0, 0, 0,
         QStringLiteral("1 copy missing at the destination")},
    };
    for (const Case &c : cases) {
        const FormatReadiness readiness(c.inventory, c.skip);
        EXPECT_EQ(readiness.notOffloaded, c.notOffloaded) << c.what;
        EXPECT_EQ(readiness.shortSkippedFiles, c.shortFiles) << c.what;
        EXPECT_EQ(readiness.shortSkippedClips, c.shortClips) << c.what;
        EXPECT_EQ(readiness.pendingText(), c.pending) << c.what;
    }
}

// The verified bytes are those of the offloaded files alone: the erase question names them, and a skipped short clip
// or a missing copy was never verified.
TEST(FormatReadiness, TotalsComeFromEveryListedFile)
{
    // The sizes tell which lists were added up: 10 + 200 + 3000 = 3210 takes in all three, and
    // only the 200 is verified. Ignored and unreadable names go to counts of their own and not
    // into the 3 files.
    CardInventory inventory{.newClips = {clip("A.MP4", 10)},
                            .offloaded = {clip("B.MP4", 200)},
                            .missing = {clip("C.MP4", 3000)},
                            .copiesFolder = QStringLiteral("/backup/2024"),
                            .ignored = {QStringLiteral(".Trashes"), QStringLiteral("x.dmg")},
                            .unreadable = {QStringLiteral("LOCKED")}};
    const FormatReadiness readiness(inventory, {});
    FormatReadiness expected;
    expected.fileCount = 3;
    expected.totalBytes = 3210;
    expected.verifiedBytes = 200;
    expected.notOffloaded = 1;
    expected.missingCopies = 1;
    expected.copiesFolder = QStringLiteral("/backup/2024");
    expected.ignoredItems = 2;
    expected.unreadableItems = 1;
    EXPECT_EQ(readiness, expected);
}

// All twelve new files are skipped, so none is left to report as not offloaded and the line speaks
// of the short clips.
TEST(FormatReadiness, TwelveShortClipsAreTheOnlyReason)
{
    ShortClipSkip skip;
    CardInventory inventory;
    for (int i = 0; i < 12; ++i) {
        // The bytes from toUtf8 live until the end of this statement, which is enough because clip
        // turns them into a QString before it returns.
        const Clip c = clip(QStringLiteral("C%1.MP4").arg(i).toUtf8().constData());
        skip.clips.append(c);
        skip.ids.insert(c.id());
        inventory.newClips.append(c);
    }
    EXPECT_EQ(FormatReadiness(inventory, skip).pendingText(), QStringLiteral("12 short clips not offloaded"));
}

// The last re-check before an erase says the one true reason a card is not erased after all, naming it.
TEST(FormatReadiness, TheLastReCheckSaysWhyTheCardIsNotErased)
{
    const Clip shortClip = clip("DCIM/C0002.MP4");
    const Clip sidecar = clip("DCIM/C0002.XML");
    // Ready but for the short clip and its sidecar, so the answer turns on which of the two are
    // discarded.
    const CardInventory onlyShort{.newClips = {shortClip, sidecar}, .offloaded = {clip("DCIM/C0001.MP4")}};
    // The wording for a single file; with more, the first is named and the others are counted.
    const auto notOffloaded = [](const char *file) {
        return QStringLiteral("“%1” isn’t offloaded yet, so GOPRO wasn’t formatted.").arg(QLatin1String(file));
    };
    const auto none = std::optional<QString>();
    struct Case
    {
        const char *what;
        CardInventory inventory;
        // Files the erase may take although they were not offloaded, told by ledger key and not by
        // path.
        QSet<QString> discarding;
        std::optional<QString> why;
    };
    // A new file blocks the erase unless its key is discarded, and the key follows size and time:
    // a clip grown from 100 to 101 bytes, or changed one second later, is no longer the file that
    // was given up. Three new files name the first and count 3 - 1 = 2 others. An empty listing is
    // a reason here, though pendingText says nothing about one.
    const Case cases[] = {
        {"everything offloaded", {.offloaded = {clip("A.MP4")}}, {}, none},
        {"short clip and sidecar discarded", onlyShort, keys({shortClip, sidecar}), none},
        {"an empty card", {}, {}, QStringLiteral("Orvel found no files on GOPRO any more, so it wasn’t formatted.")},
        {"the sidecar is not discarded", onlyShort, keys({shortClip}), notOffloaded("DCIM/C0002.XML")},
        {"the short clip grew", {.newClips = {clip("DCIM/C0002.MP4", 101)}}, keys({shortClip}),
         notOffloaded("DCIM/C0002.MP4")},
        {"the short clip was touched", {.newClips = {clip("DCIM/C0002.MP4", 100, 1'700'000'001)}}, keys({shortClip}),
         notOffloaded("DCIM/C0002.MP4")},
        {"three files new", {.newClips = {clip("DCIM/C0007.MP4"), clip("DCIM/C0008.MP4"), clip("DCIM/C0009.MP4")}}, {},
         QStringLiteral("“DCIM/C0007.MP4” and 2 other files aren’t offloaded yet, so GOPRO wasn’t formatted.")},
        {"a missing copy", {.newClips = {shortClip}, .missing = {clip("C.MP4")}}, keys({shortClip}),
         QStringLiteral("1 copy is no longer at the destination, so GOPRO wasn’t formatted.")},
        // Gone copies come before anything else: they are the footage an erase would lose for good.
        {"five copies gone and a new file",
         {.newClips = {clip("N.MP4")},
          .missing = {clip("A.MP4"), clip("B.MP4"), clip("C.MP4"), clip("D.MP4"), clip("E.MP4")},
          .unreadable = {QStringLiteral("PRIVATE")}},
         {}, QStringLiteral("5 copies are no longer at the destination, so GOPRO wasn’t formatted.")},
        {"an unreadable folder", {.offloaded = {clip("A.MP4")}, .unreadable = {QStringLiteral("PRIVATE")}}, {},
         QStringLiteral("1 item on GOPRO couldn’t be read, so it wasn’t formatted.")},
        {"two unreadable items and a new file",
         {.newClips = {clip("N.MP4")}, .unreadable = {QStringLiteral("PRIVATE"), QStringLiteral("MISC")}}, {},
         QStringLiteral("2 items on GOPRO couldn’t be read, so it wasn’t formatted.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatReadiness::notReadyReason(c.inventory, identity, c.discarding, QStringLiteral("GOPRO")), c.why)
            << c.what;
    // Keys carry the card's identity: the same files of another card are not discarded.
    EXPECT_EQ(FormatReadiness::notReadyReason(onlyShort, QStringLiteral("OTHER"), keys({shortClip, sidecar}),
                                              QStringLiteral("GOPRO")),
              QStringLiteral("“DCIM/C0002.MP4” and 1 other file aren’t offloaded yet, so GOPRO wasn’t formatted."));
}

// Copies on the card itself are told by their folder, judged on paths: a folder beside the card whose name begins with
// the card's is not on it, and a path spelled with "..", "//" or a trailing "/" is read as the folder it names.
TEST(FormatReadiness, CopiesOnTheCardItselfAreNamed)
{
    // The folder is expected cleaned, so a trailing slash or ".." in a row must be gone from the
    // message.
    const auto onCard = [](const QString &folder) {
        return QStringLiteral("Orvel’s copies of the files on “CARD” are on the card itself, in “%1”, so the card "
                              "can’t be formatted until they’re on another drive.")
            .arg(folder);
    };
    struct Case
    {
        const char *what;
        std::optional<QString> copiesFolder;
        std::optional<QString> why;
    };
    // The card's root counts as on the card, but /media/u, which holds the card, does not.
    // /media/u/OTHER/..//CARD/Backup/ is cleaned to /media/u/CARD/Backup before it is judged.
    const Case cases[] = {
        {"copies elsewhere", QStringLiteral("/home/u/Footage/2026"), std::nullopt},
        {"no copies", std::nullopt, std::nullopt},
        {"copies in a hidden folder of the card", QStringLiteral("/media/u/CARD/.Footage/2026"),
         onCard(QStringLiteral("/media/u/CARD/.Footage/2026"))},
        {"copies at the card's root", QStringLiteral("/media/u/CARD/"), onCard(QStringLiteral("/media/u/CARD"))},
        {"copies spelled with .. and //", QStringLiteral("/media/u/OTHER/..//CARD/Backup/"),
         onCard(QStringLiteral("/media/u/CARD/Backup"))},
        {"copies on a card beside it", QStringLiteral("/media/u/CARD2/Backup"), std::nullopt},
        {"copies in the folder holding the card", QStringLiteral("/media/u"), std::nullopt},
    };
    for (const Case &c : cases) {
        // Only the copies folder is set, so the answer can't come from the counts.
        FormatReadiness ready;
        ready.copiesFolder = c.copiesFolder;
        EXPECT_EQ(ready.copiesOnCardReason(QStringLiteral("/media/u/CARD"), QStringLiteral("CARD")), c.why) << c.what;
        // The mount point needs cleaning as well: with a further slash added to it, one that ends
        // in / would match no folder below it.
        EXPECT_EQ(ready.copiesOnCardReason(QStringLiteral("/media/u/CARD/"), QStringLiteral("CARD")), c.why)
            << c.what << ", the card's mount point ending in /";
    }
}
