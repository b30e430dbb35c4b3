#include "engine/NameBook.h"
#include "engine/OffloadPlanner.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A lister over fixed folders that counts how often each folder is asked for.
struct FakeDisk
{
    QHash<QString, QStringList> folders;
    QHash<QString, int> asked;
    OffloadPlanner::Lister lister()
    {
        return [this](const QString &folder) {
            ++asked[folder];
            return folders.value(folder);
        };
    }
};

TEST(NameBook, GivesFreeNamesCaseBlindOnDiskAndWithinThePlan)
{
    FakeDisk disk;
    disk.folders[QStringLiteral("2024/MP4")] = {QStringLiteral("C0001.MP4"), QStringLiteral("clip_2.mp4")};
    NameBook book(disk.lister());
    const QString folder = QStringLiteral("2024/MP4");

    EXPECT_EQ(book.unique(QStringLiteral("C0001"), QStringLiteral("mp4"), folder), QStringLiteral("C0001_2.mp4"));
    // Nothing is reserved by asking.
    EXPECT_EQ(book.unique(QStringLiteral("C0001"), QStringLiteral("mp4"), folder), QStringLiteral("C0001_2.mp4"));
    book.reserve(QStringLiteral("C0001_2.mp4"), folder);
    // The folder in another case is the same folder, listed once.
    EXPECT_EQ(book.unique(QStringLiteral("c0001"), QStringLiteral("MP4"), QStringLiteral("2024/mp4")),
              QStringLiteral("c0001_3.MP4"));
    EXPECT_EQ(disk.asked.value(folder), 1);
    EXPECT_EQ(disk.asked.value(QStringLiteral("2024/mp4")), 0);
    // A stem that already ends in a number gets a number of its own.
    EXPECT_EQ(book.unique(QStringLiteral("clip_2"), QStringLiteral("mp4"), folder), QStringLiteral("clip_2_2.mp4"));

    // Without an extension there is no dot.
    const QString other = QStringLiteral("elsewhere");
    EXPECT_EQ(book.unique(QStringLiteral("C0001"), {}, other), QStringLiteral("C0001"));
    book.reserve(QStringLiteral("C0001"), other);
    EXPECT_EQ(book.unique(QStringLiteral("C0001"), {}, other), QStringLiteral("C0001_2"));
    book.reserve(QStringLiteral("C0001_2"), other);
    EXPECT_EQ(book.unique(QStringLiteral("C0001"), {}, other), QStringLiteral("C0001_3"));

    // Composed and decomposed accents name the same file.
    book.reserve(QStringLiteral("Caf\u00E9.mp4"), other);
    EXPECT_EQ(book.unique(QStringLiteral("Cafe\u0301"), QStringLiteral("mp4"), other),
              QStringLiteral("Cafe\u0301_2.mp4"));
}

TEST(NameBook, ACopyInProgressOccupiesItsFinalName)
{
    FakeDisk disk;
    disk.folders[QString()] = {QStringLiteral("C0001.mp4.orvel-partial"), QStringLiteral("C0002.mp4.pimbrook-partial"),
                               QStringLiteral("C0003.mp4.pimbrook-partial.orvel-partial")};
    NameBook book(disk.lister());
    EXPECT_EQ(book.names({}), (QStringList{QStringLiteral("C0001.mp4"), QStringLiteral("C0002.mp4"),
                                           QStringLiteral("C0003.mp4.pimbrook-partial")}));
    EXPECT_EQ(book.unique(QStringLiteral("C0001"), QStringLiteral("mp4"), {}), QStringLiteral("C0001_2.mp4"));
    EXPECT_EQ(book.unique(QStringLiteral("C0002"), QStringLiteral("mp4"), {}), QStringLiteral("C0002_2.mp4"));
    EXPECT_EQ(book.unique(QStringLiteral("C0003"), QStringLiteral("mp4"), {}), QStringLiteral("C0003.mp4"));
    EXPECT_EQ(disk.asked.value(QString()), 1);
}

TEST(NameBook, DiskListerReadsEachFolderOnce)
{
    TestTree tree;
    tree.write(QStringLiteral("2024/MP4/C0001.MP4"));
    tree.write(QStringLiteral("2024/MP4/.hidden"));

    EXPECT_TRUE(OffloadPlanner::diskLister(std::nullopt)(QString()).isEmpty());

    const OffloadPlanner::Lister lister = OffloadPlanner::diskLister(tree.root());
    QStringList names = lister(QStringLiteral("2024/MP4"));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("C0001.MP4")}));
    EXPECT_EQ(lister(QString()), QStringList{QStringLiteral("2024")});

    // Later changes on disk are not seen by the same lister, a failed listing included.
    EXPECT_TRUE(lister(QStringLiteral("later")).isEmpty());
    tree.write(QStringLiteral("later/A.MP4"));
    tree.write(QStringLiteral("2024/MP4/C0002.MP4"));
    EXPECT_TRUE(lister(QStringLiteral("later")).isEmpty());
    EXPECT_EQ(lister(QStringLiteral("2024/MP4")).size(), 2);
    // A fresh lister sees the disk afresh.
    EXPECT_EQ(OffloadPlanner::diskLister(tree.root())(QStringLiteral("later")), QStringList{QStringLiteral("A.MP4")});
}

TEST(NameBook, FreeURLStepsPastAnythingAtTheNameOrItsPartialFile)
{
    TestTree tree;
    const QString target = tree.path(QStringLiteral("C0001.MP4"));
    EXPECT_EQ(OffloadPlanner::freeURL(target), target);

    tree.write(QStringLiteral("C0001.MP4"));
    EXPECT_EQ(OffloadPlanner::freeURL(target), tree.path(QStringLiteral("C0001_2.MP4")));
    tree.write(QStringLiteral("C0001_2.MP4.orvel-partial"));
    EXPECT_EQ(OffloadPlanner::freeURL(target), tree.path(QStringLiteral("C0001_3.MP4")));
    // Folders and dangling links are something at the name too.
    tree.makeFolder(QStringLiteral("C0001_3.MP4"));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("nowhere")), tree.path(QStringLiteral("C0001_4.MP4"))));
    EXPECT_EQ(OffloadPlanner::freeURL(target), tree.path(QStringLiteral("C0001_5.MP4")));

    // Only this program's own partial suffix blocks a name at copy time.
    const QString legacy = tree.path(QStringLiteral("B.MP4"));
    tree.write(QStringLiteral("B.MP4.pimbrook-partial"));
    EXPECT_EQ(OffloadPlanner::freeURL(legacy), legacy);

    // A partial file alone takes its name; no extension means no dot.
    tree.write(QStringLiteral("NOEXT.orvel-partial"));
    EXPECT_EQ(OffloadPlanner::freeURL(tree.path(QStringLiteral("NOEXT"))), tree.path(QStringLiteral("NOEXT_2")));
}

TEST(NameBook, TrimsOnlyLeadingDotsAndSpaces)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {QStringLiteral(". .clip"), QStringLiteral("clip")},
        {QStringLiteral("clip. x"), QStringLiteral("clip. x")},
        {QStringLiteral("..."), QString()},
        {QStringLiteral("\t.clip"), QStringLiteral("\t.clip")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trimmingLeadingDotsAndSpaces(c.in), c.out) << qPrintable(c.in);
}

} // namespace
