/*
 * Tables of volume traits go through the prompt policy to show which reason wins, and smaller
 * tests cover the log texts, the backup marker and the debouncer. Most rows start from one card
 * that earns a prompt and change a single thing, so a different verdict comes from that change.
 * The debouncer is given the time as an argument, so its twenty-second interval is tested without
 * waiting.
 */
#include "volumes/ImportPromptPolicy.h"
#include "volumes/MountDebouncer.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

using ImportPromptPolicy::Reason;
using ImportPromptPolicy::Verdict;

namespace {

// A card that passes every check. Traits not set here keep their defaults, which the log
// description further down shows: local, and neither root, disk image nor backup.
VolumeTraits card(const char *path = "/media/u/CARD")
{
    VolumeTraits traits;
    traits.path = QString::fromUtf8(path);
    traits.isRemovable = true;
    traits.isEjectable = true;
    traits.isInternal = false;
    return traits;
}

} // namespace

TEST(ImportPromptPolicy, ChecksRunInOrderAndTheFirstThatAppliesDecides)
{
    // Each call changes a fresh card, so no row affects another.
    const auto with = [](auto change) {
        VolumeTraits traits = card();
        change(traits);
        return traits;
    };
    struct Case
    {
        const char *what;
        VolumeTraits traits;
        bool cameraMedia;
        Verdict expected;
    };
    // Being internal counts only for a volume that is not removable. With removable false and
    // ejectable true, an unknown internal still prompts, while a true one gives notExternal. The
    // last two rows show the order of the checks: the same unreadable facts give notExternal under
    // /media but system under /Volumes, so the path is judged first.
    const Case cases[] = {
        {"camera card", card(), true, Verdict::prompt()},
        {"no camera folders", card(), false, Verdict::skip(Reason::notCameraMedia)},
        {"outside the media roots", card("/mnt/CARD"), true, Verdict::skip(Reason::system)},
        {"run/media root", card("/run/media/u/CARD"), true, Verdict::prompt()},
        {"root file system", with([](VolumeTraits &t) { t.isRootFileSystem = true; }), true, Verdict::skip(Reason::system)},
        {"network volume with camera folders", with([](VolumeTraits &t) { t.isLocal = false; }), true,
         Verdict::skip(Reason::network)},
        {"removable disk image", with([](VolumeTraits &t) { t.isDiskImage = true; }), true,
         Verdict::skip(Reason::diskImage)},
        {"removable, internal", with([](VolumeTraits &t) { t.isInternal = true; }), true, Verdict::prompt()},
        {"ejectable, internal unknown", with([](VolumeTraits &t) { t.isRemovable = false; t.isInternal.reset(); }),
         true, Verdict::prompt()},
        {"ejectable, internal", with([](VolumeTraits &t) { t.isRemovable = false; t.isInternal = true; }), true,
         Verdict::skip(Reason::notExternal)},
        {"neither removable nor ejectable",
         with([](VolumeTraits &t) { t.isRemovable = false; t.isEjectable = false; }), true,
         Verdict::skip(Reason::notExternal)},
        {"backup disk", with([](VolumeTraits &t) { t.isBackup = true; }), true, Verdict::skip(Reason::backup)},
        {"unreadable facts", VolumeTraits::fromFacts(QStringLiteral("/media/u/X"), std::nullopt, false), true,
         Verdict::skip(Reason::notExternal)},
        {"unreadable facts elsewhere", VolumeTraits::fromFacts(QStringLiteral("/Volumes/X"), std::nullopt, false), true,
         Verdict::skip(Reason::system)},
    };
    for (const Case &c : cases) {
        // With no destinations and no ignored cards, only the traits and the camera folders can
        // decide. The verdict in the message is worked out only when the comparison fails.
        EXPECT_EQ(ImportPromptPolicy::verdict(c.traits, c.cameraMedia, QStringLiteral("ID"), {}, {}), c.expected)
            << c.what << ": " << ImportPromptPolicy::verdict(c.traits, c.cameraMedia, QStringLiteral("ID"), {}, {})
                                     .text()
                                     .toStdString();
    }
}

TEST(ImportPromptPolicy, DestinationsAndIgnoredCards)
{
    struct Case
    {
        QStringList destinations;
        QSet<QString> ignored;
        Verdict expected;
    };
    // A destination counts when it is the card's own path or lies inside it.
    // /media/u/CARD2/Footage starts with the same text as /media/u/CARD but is in another folder,
    // so it still prompts. The row with two destinations has its match second, so looking at the
    // first alone would not do.
    const Case cases[] = {
        {{QStringLiteral("/media/u/CARD")}, {}, Verdict::skip(Reason::destination)},
        {{QStringLiteral("/media/u/CARD/Footage")}, {}, Verdict::skip(Reason::destination)},
        {{QStringLiteral("/media/u/CARD2/Footage")}, {}, Verdict::prompt()},
        {{QStringLiteral("/home/u/Footage"), QStringLiteral("/media/u/CARD/Fav")}, {}, Verdict::skip(Reason::destination)},
        {{}, {QStringLiteral("1A2B-3C4D")}, Verdict::skip(Reason::ignored)},
        {{}, {QStringLiteral("CARD")}, Verdict::prompt()}, // a card with a UUID is matched by its UUID only
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImportPromptPolicy::verdict(card(), true, QStringLiteral("1A2B-3C4D"), c.destinations, c.ignored),
                  c.expected)
            << c.destinations.join(u',').toStdString();
}

TEST(VolumeTraits, DescribesItselfAndFindsBackupMarkers)
{
    const VolumeTraits unread = VolumeTraits::fromFacts(QStringLiteral("/media/u/X"), std::nullopt, false);
    // Unreadable facts leave internal as unknown, which the text keeps apart from the false of an
    // ordinary card.
    EXPECT_EQ(unread.logDescription(), QStringLiteral("removable false, ejectable false, internal unknown, local true, "
                                                      "root false, disk image false, backup false"));
    EXPECT_EQ(card().logDescription(), QStringLiteral("removable true, ejectable true, internal false, local true, "
                                                      "root false, disk image false, backup false"));
    EXPECT_EQ(Verdict::skip(Reason::diskImage).text(), QStringLiteral("skip(diskImage)"));
    EXPECT_EQ(Verdict::prompt().text(), QStringLiteral("prompt"));

    TestTree tree;
    // The same folder is checked before and after, so only the marker folder can account for the
    // change.
    EXPECT_FALSE(VolumeTraits::isBackupVolume(tree.root()));
    tree.makeFolder(QStringLiteral("Backups.backupdb"));
    EXPECT_TRUE(VolumeTraits::isBackupVolume(tree.root()));
}

TEST(MountDebouncer, AllowsOncePerIntervalAndKey)
{
    using namespace std::chrono_literals;
    MountDebouncer debouncer;
    const auto start = MountDebouncer::Clock::time_point(100s);
    // The cast is needed because 19.9s is a floating-point duration, which does not convert by
    // itself to the clock's whole ticks.
    const auto at = [&](auto offset) { return start + std::chrono::duration_cast<MountDebouncer::Clock::duration>(offset); };

    // Each allowed prompt starts a new interval for its key. A is allowed at 0 s, refused at 19.9
    // s and allowed at exactly 20 s. The next interval counts from there, so 39.9 s is refused and
    // 40 s is allowed. B has its own stamp and passes at 19.9 s.
    EXPECT_TRUE(debouncer.shouldPrompt(QStringLiteral("A"), start));
    EXPECT_FALSE(debouncer.shouldPrompt(QStringLiteral("A"), at(19.9s)));
    EXPECT_TRUE(debouncer.shouldPrompt(QStringLiteral("B"), at(19.9s)));
    EXPECT_TRUE(debouncer.shouldPrompt(QStringLiteral("A"), at(20s))); // the refusal did not move the stamp
    EXPECT_FALSE(debouncer.shouldPrompt(QStringLiteral("A"), at(39.9s)));
    EXPECT_TRUE(debouncer.shouldPrompt(QStringLiteral("A"), at(40s)));
}
