/*
 * Checks how a flat list of planned files becomes a folder tree, and how the subfolders of a
 * destination are listed and remembered. The tree tests feed planned() samples to
 * FolderTree::build and inspect the nodes: merged spellings, flags, sort order and path lookup. A
 * few more tests call static FolderTree helpers that work on plain names and templates. The
 * FolderListing tests first use a counting lister, so caching can be measured without a disk, then
 * real temporary folders. There the answer arrives later through a signal, so the event loop has
 * to run between asking and checking.
 */
#include "PlanSamples.h"

#include "app/destination/FolderTree.h"
#include "ui/destination/FolderListing.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Keeps the order of the nodes, so comparing the result with a list checks the sorting as well as
// the membership.
QStringList names(const QList<FolderNode> &nodes)
{
    QStringList result;
    for (const FolderNode &node : nodes)
        result.append(node.name);
    return result;
}

} // namespace

TEST(FolderTree, EmptyPlanIsABareRoot)
{
    const FolderNode root = FolderTree::build(QStringLiteral("Footage"), {});
    EXPECT_EQ(root.name, QStringLiteral("Footage"));
    EXPECT_EQ(root.path, QString());
    EXPECT_EQ(root.depth, 0);
    EXPECT_TRUE(root.children.isEmpty());
    EXPECT_TRUE(root.files.isEmpty());
    EXPECT_FALSE(root.isRoleFolder);
    EXPECT_FALSE(root.isFormatFolder);
}

TEST(FolderTree, SlashesAndLetterCaseMakeNoDifference)
{
    // Leading, trailing and doubled slashes are dropped and case is ignored, so the first four
    // files share one folder. The empty folder of the fifth puts it directly in the root.
    const FolderNode root = FolderTree::build(
        QStringLiteral("R"), {planned(QStringLiteral("A/B"), QStringLiteral("1.mov")),
                              planned(QStringLiteral("/A/B/"), QStringLiteral("2.mov")),
                              planned(QStringLiteral("A//B"), QStringLiteral("3.mov")),
                              planned(QStringLiteral("a/b"), QStringLiteral("4.mov")),
                              planned(QString(), QStringLiteral("5.mov"))});
    ASSERT_EQ(root.children.size(), 1);
    const FolderNode *ab = root.node(QStringLiteral("A/B"));
    // An ASSERT, because ab is dereferenced right after and a null pointer would crash the run
    // instead of failing the test.
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->files.size(), 4);
    EXPECT_EQ(ab->depth, 2);
    EXPECT_EQ(root.files.size(), 1);
    // fileCount() takes in the whole subtree: 4 files in A/B plus 1 in the root, while files holds
    // just a node's own.
    EXPECT_EQ(root.fileCount(), 5);
}

TEST(FolderTree, FirstSpellingWins)
{
    const FolderNode root = FolderTree::build(
        QStringLiteral("R"), {planned(QStringLiteral("A001/MP4"), QStringLiteral("1.mp4")),
                              planned(QStringLiteral("a001/mp4"), QStringLiteral("2.mp4"))});
    ASSERT_EQ(root.children.size(), 1);
    EXPECT_EQ(root.children.first().name, QStringLiteral("A001"));
    ASSERT_EQ(root.children.first().children.size(), 1);
    // The path is made from the spellings seen first as well, not just the name: a001/mp4 arrives
    // second and leaves no trace in it.
    EXPECT_EQ(root.children.first().children.first().path, QStringLiteral("A001/MP4"));
}

TEST(FolderTree, RoleFoldersTable)
{
    struct Case
    {
        const char *what;
        QList<PlannedFile> plan;
        bool role;
    };
    // A role folder needs the exact name, files of the matching role and no child folders. Each
    // false row breaks one of these: the letter case, the role of the file, or the extra Proxies/X
    // below.
    const QList<Case> cases{
        {"proxies", {planned(QStringLiteral("Proxies"), QStringLiteral("a.mp4"), FileRole::proxy),
                     planned(QStringLiteral("Proxies"), QStringLiteral("b.mp4"), FileRole::proxy)}, true},
        {"lower case", {planned(QStringLiteral("proxies"), QStringLiteral("a.mp4"), FileRole::proxy)}, false},
        {"a main file", {planned(QStringLiteral("Proxies"), QStringLiteral("a.mp4"), FileRole::main)}, false},
        {"a child", {planned(QStringLiteral("Proxies"), QStringLiteral("a.mp4"), FileRole::proxy),
                     planned(QStringLiteral("Proxies/X"), QStringLiteral("b.mp4"), FileRole::proxy)}, false},
        {"sidecars", {planned(QStringLiteral("Sidecars"), QStringLiteral("a.xml"), FileRole::sidecar)}, true},
    };
    for (const Case &c : cases) {
        const FolderNode root = FolderTree::build(QStringLiteral("R"), c.plan);
        EXPECT_EQ(root.children.first().isRoleFolder, c.role) << c.what;
    }
}

TEST(FolderTree, ChildrenSortByNameWithRoleFoldersLast)
{
    const FolderNode root = FolderTree::build(
        QStringLiteral("R"), {planned(QStringLiteral("Proxies"), QStringLiteral("p.mp4"), FileRole::proxy),
                              planned(QStringLiteral("Zoom"), QStringLiteral("z.mp4")),
                              planned(QStringLiteral("Day 10"), QStringLiteral("a.mp4")),
                              planned(QStringLiteral("Day 2"), QStringLiteral("b.mp4")),
                              planned(QStringLiteral("day 3"), QStringLiteral("c.mp4"))});
    // Digits compare as numbers, so Day 2 comes before Day 10, and case is ignored, so day 3 sits
    // between them. Proxies would come before Zoom by name, but being a role folder moves it to
    // the end.
    EXPECT_EQ(names(root.children), (QStringList{QStringLiteral("Day 2"), QStringLiteral("day 3"),
                                                 QStringLiteral("Day 10"), QStringLiteral("Zoom"),
                                                 QStringLiteral("Proxies")}));
}

TEST(FolderTree, FormatFolderAndAMatchedSidecar)
{
    QList<PlannedFile> plan{planned(QStringLiteral("D/MP4"), QStringLiteral("a.mp4"), FileRole::main,
                                    QStringLiteral("MP4"))};
    // node() points into the temporary tree, which lives until the end of this statement. Keeping
    // the pointer for a later line would leave it dangling.
    EXPECT_TRUE(FolderTree::build(QStringLiteral("R"), plan).node(QStringLiteral("D/MP4"))->isFormatFolder);
    // planned() leaves the sort folder of this sidecar at nullopt, and its arrival is enough to
    // clear the flag that the main file alone had earned.
    plan.append(planned(QStringLiteral("D/MP4"), QStringLiteral("a.xml"), FileRole::sidecar));
    EXPECT_FALSE(FolderTree::build(QStringLiteral("R"), plan).node(QStringLiteral("D/MP4"))->isFormatFolder);
}

TEST(FolderTree, NodeLookupAndPaths)
{
    const FolderNode root = FolderTree::build(
        QStringLiteral("R"), {planned(QStringLiteral("A/X"), QStringLiteral("1.mov")),
                              planned(QStringLiteral("A/BC"), QStringLiteral("2.mov")),
                              planned(QStringLiteral("B"), QStringLiteral("3.mov"))});
    // The empty path gives the root itself and not a copy, so results of node() are valid only as
    // long as the tree is.
    EXPECT_EQ(root.node(QString()), &root);
    // A/B is a mere text prefix of A/BC, so lookup has to match whole folder names.
    EXPECT_EQ(root.node(QStringLiteral("A/B")), nullptr);
    EXPECT_EQ(root.node(QStringLiteral("A/BC"))->path, QStringLiteral("A/BC"));
    // Parents come before their children and siblings are sorted, so A/BC precedes A/X although
    // A/X was planned first. The root appears as the empty path.
    EXPECT_EQ(root.allPaths(), (QStringList{QString(), QStringLiteral("A"), QStringLiteral("A/BC"),
                                            QStringLiteral("A/X"), QStringLiteral("B")}));
}

TEST(FolderTree, OtherFolders)
{
    // Of the folders in the first list, .cache is left out for its leading dot and MP4 because the
    // second list has it in another case. The rest comes back sorted, not in the order given.
    EXPECT_EQ(FolderTree::otherFolders({QStringLiteral("Zeta"), QStringLiteral(".cache"), QStringLiteral("MP4"),
                                        QStringLiteral("Archive")},
                                       {QStringLiteral("mp4")}),
              (QStringList{QStringLiteral("Archive"), QStringLiteral("Zeta")}));
}

TEST(FolderTree, LevelIndicesWithQuickDump)
{
    const QString t = QStringLiteral("{date}/{project}/{camera}");
    EXPECT_EQ(FolderTree::levelIndices(t, false), (QList<int>{0, 1, 2}));
    // With the flag set, the {project} level drops out, but the others keep their positions in the
    // template: {camera} stays 2 and isn't renumbered to 1.
    EXPECT_EQ(FolderTree::levelIndices(t, true), (QList<int>{0, 2}));
}

TEST(FolderTree, RenderTakesTheFirstLevelOnly)
{
    Clip clip;
    clip.url = QStringLiteral("/media/card/A001.MOV");
    clip.relativePath = QStringLiteral("A001.MOV");
    const NamingContext context{QStringLiteral("Wedding"), QStringLiteral("FX3"), QStringLiteral("Card")};
    // Rendering stops at the first slash, so FX3 from the second level must not show up.
    EXPECT_EQ(FolderTree::render(QStringLiteral("{project}/{camera}"), clip, context), QStringLiteral("Wedding"));
    EXPECT_EQ(FolderTree::render(QStringLiteral("{camera}_x"), clip, context), QStringLiteral("FX3_x"));
    // A first level that can't be rendered here gives nullopt and not an empty name. That holds
    // for {seq}, for an unclosed brace and for an empty template.
    EXPECT_EQ(FolderTree::render(QStringLiteral("{seq}"), clip, context), std::nullopt);
    EXPECT_EQ(FolderTree::render(QStringLiteral("{nope"), clip, context), std::nullopt);
    EXPECT_EQ(FolderTree::render(QString(), clip, context), std::nullopt);
}

TEST(FolderListing, CachesAnswersIncludingAbsentUntilReset)
{
    FolderListing listing;
    int calls = 0;
    bool made = false; // "missing" is made on the disk once the listing holds its absence
    const FolderListing::Lister lister = [&](const QString &folder) -> std::optional<QStringList> {
        ++calls;
        // The lister gets the base and the relative folder already joined, hence the test on the
        // end of the path.
        if (folder.endsWith(QStringLiteral("/missing")) && !made)
            return std::nullopt;
        return QStringList{QStringLiteral("x")};
    };
    EXPECT_EQ(listing.subfolders(QStringLiteral("/d"), QStringLiteral("missing"), lister), std::nullopt);
    EXPECT_EQ(listing.subfolders(QStringLiteral("/d"), QStringLiteral("missing"), lister), std::nullopt);
    EXPECT_EQ(listing.subfolders(QStringLiteral("/d"), QString(), lister), QStringList{QStringLiteral("x")});
    // Three questions, two calls: the second question about the missing folder was answered from
    // the cache, so absence is remembered like a list.
    EXPECT_EQ(calls, 2);
    made = true;
    // The lister would now find the folder, but the remembered absence still wins until reset().
    EXPECT_EQ(listing.subfolders(QStringLiteral("/d"), QStringLiteral("missing"), lister), std::nullopt);
    listing.reset();
    EXPECT_EQ(listing.subfolders(QStringLiteral("/d"), QStringLiteral("missing"), lister),
              QStringList{QStringLiteral("x")});
    EXPECT_EQ(calls, 3);
}

// The disk is read on a worker: the first look at a folder answers nothing yet, and after a reset the folders show as
// listed before until the new listing arrives.
TEST(FolderListing, TheDiskIsReadOnAWorkerAndTheLastAnswerShowsUntilTheNextArrives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("A")));
    FolderListing listing;
    // The spy is connected before the first question, so the answer can't slip by unnoticed.
    QSignalSpy answered(&listing, &FolderListing::answered);
    EXPECT_EQ(listing.subfoldersOnDisk(dir.path(), QString()), std::nullopt);
    // wait() runs the event loop, which lets the worker's answer be delivered to this thread.
    ASSERT_TRUE(answered.wait(HangLimit::msecs));
    EXPECT_EQ(listing.subfoldersOnDisk(dir.path(), QString()), QStringList{QStringLiteral("A")});

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("B")));
    listing.reset();
    // This call returns the old list and also starts the new read; without it there would be no
    // answer to wait for below.
    EXPECT_EQ(listing.subfoldersOnDisk(dir.path(), QString()), QStringList{QStringLiteral("A")});
    ASSERT_TRUE(answered.wait(HangLimit::msecs));
    QStringList names = listing.subfoldersOnDisk(dir.path(), QString()).value_or(QStringList());
    // Sorted here so that the test doesn't depend on the order in which the disk returns the
    // folders.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(FolderListing, DiskListingIsCappedAndSkipsFilesAndHiddenFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 600; ++i) // a few more than are listed
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("F%1").arg(i)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".hidden")));
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto listed = FolderListing::diskSubfolders(dir.path());
    ASSERT_TRUE(listed.has_value());
    // The cap is exactly 500, so 100 or more of the folders made above are silently left out of
    // the answer.
    EXPECT_EQ(listed->size(), 500);
    EXPECT_FALSE(listed->contains(QStringLiteral(".hidden")));
    EXPECT_FALSE(listed->contains(QStringLiteral("plain.txt")));
    // A path that is a file, or that doesn't exist, gives nullopt, which callers can tell apart
    // from a folder without subfolders.
    EXPECT_EQ(FolderListing::diskSubfolders(file.fileName()), std::nullopt);
    EXPECT_EQ(FolderListing::diskSubfolders(dir.filePath(QStringLiteral("nothing"))), std::nullopt);
}
