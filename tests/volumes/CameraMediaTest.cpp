/*
 * The camera-card check runs against a table of folders held in memory, and the disk listing
 * against a real temporary tree. FakeCard passes the check a lister that reads its own table, so a
 * case states only which folders exist and what they hold. Every table case builds its own card,
 * so no state carries over. The last test calls the check without a lister on a real folder.
 */
#include "volumes/CameraMedia.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

// Folders of a card by path from its root "/c"; a path that is missing cannot be listed. Records every listing.
struct FakeCard
{
    QHash<QString, QStringList> folders;
    // Mutable because lister() is const, yet the lambda it returns appends here through the
    // captured pointer.
    mutable QStringList listed;

    CameraMedia::Lister lister() const
    {
        // The lambda keeps a pointer to this card, so the card must outlive it.
        return [this](const QString &folder, qsizetype limit) -> std::optional<QStringList> {
            listed.append(folder);
            // A missing folder gives no list at all, which is different from a folder that lists
            // as empty.
            if (!folders.contains(folder))
                return std::nullopt;
            const QStringList names = folders.value(folder);
            // A negative limit means the whole list. first() must not be asked for more names than
            // there are, hence the minimum: with 3 names, limit 2 gives 2 and limit 300 gives 3.
            return limit < 0 ? names : names.first(std::min(limit, names.size()));
        };
    }
    bool looksLikeCameraMedia() const { return CameraMedia::looksLikeCameraMedia(QStringLiteral("/c"), lister()); }
};

// Counting starts at 0, so 13 names with prefix F run from F0 to F12, and F12 is the 13th folder.
QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

} // namespace

TEST(CameraMedia, FolderMarkersAreMatchedWithoutRegardToCase)
{
    struct Case
    {
        QString what;
        QHash<QString, QStringList> folders;
        bool expected;
    };
    const Case cases[] = {
        {u"dcim in lower case"_s, {{u"/c"_s, {u"dcim"_s}}}, true},
        {u"hidden .DCIM only"_s, {{u"/c"_s, {u".DCIM"_s}}}, false},
        {u"Private/m4root"_s, {{u"/c"_s, {u"Private"_s}}, {u"/c/Private"_s, {u"m4root"_s}}}, true},
        {u"hidden name inside PRIVATE counts"_s, {{u"/c"_s, {u"PRIVATE"_s}}, {u"/c/PRIVATE"_s, {u".x"_s, u"CANON"_s}}}, true},
        {u"only the first PRIVATE is examined"_s,
         {{u"/c"_s, {u"private"_s, u"PRIVATE"_s}}, {u"/c/private"_s, {u"misc"_s}}, {u"/c/PRIVATE"_s, {u"M4ROOT"_s}}}, false},
        {u"unlistable PRIVATE"_s, {{u"/c"_s, {u"PRIVATE"_s}}}, false},
        {u"blackmagic"_s, {{u"/c"_s, {u"BlackMagic"_s}}}, true},
        {u"unlistable root"_s, {}, false},
    };
    for (const Case &c : cases) {
        FakeCard card{c.folders, {}};
        EXPECT_EQ(card.looksLikeCameraMedia(), c.expected) << c.what.toStdString();
    }
}

TEST(CameraMedia, MediaFilesAtTheTopOrOneFolderDownWithinTheLimits)
{
    QStringList thirteenFolders = numbered(QStringLiteral("F"), 13);
    // 300 hidden names push clip.mp4 to place 301, one past the last entry that may count.
    QStringList deepFolder = numbered(QStringLiteral(".hidden"), 300);
    deepFolder.append(QStringLiteral("clip.mp4"));
    // The names become note.txt0 to note.txt299: none has a media extension, and A001.MOV again
    // lands at place 301.
    QStringList topFiles = numbered(QStringLiteral("note.txt"), 300);
    topFiles.append(QStringLiteral("A001.MOV"));

    struct Case
    {
        QString what;
        QHash<QString, QStringList> folders;
        bool expected;
    };
    const Case cases[] = {
        {u"upper-case extension at the top"_s, {{u"/c"_s, {u"A001.MOV"_s}}}, true},
        {u"only a text file"_s, {{u"/c"_s, {u"readme.txt"_s}}}, false},
        {u"hidden media at the top"_s, {{u"/c"_s, {u".clip.mov"_s}}}, false},
        {u"media in a folder"_s, {{u"/c"_s, {u"Shoot"_s}}, {u"/c/Shoot"_s, {u"a.wav"_s}}}, true},
        {u"hidden media in a folder"_s, {{u"/c"_s, {u"Shoot"_s}}, {u"/c/Shoot"_s, {u".a.wav"_s}}}, false},
        {u"a folder with an extension is never listed"_s, {{u"/c"_s, {u"Day.1"_s}}, {u"/c/Day.1"_s, {u"a.mov"_s}}}, false},
        {u"media in the 13th folder"_s, {{u"/c"_s, thirteenFolders}, {u"/c/F12"_s, {u"a.mov"_s}}}, false},
        {u"media in the 12th folder"_s, {{u"/c"_s, thirteenFolders}, {u"/c/F11"_s, {u"a.mov"_s}}}, true},
        {u"the 301st entry of a folder"_s, {{u"/c"_s, {u"Shoot"_s}}, {u"/c/Shoot"_s, deepFolder}}, false},
        {u"the 301st name at the top"_s, {{u"/c"_s, topFiles}}, false},
    };
    for (const Case &c : cases) {
        FakeCard card{c.folders, {}};
        EXPECT_EQ(card.looksLikeCameraMedia(), c.expected) << c.what.toStdString();
    }
}

TEST(CameraMedia, DiskListGivesEveryNameUpToTheLimit)
{
    TestTree tree;
    tree.write(QStringLiteral(".hidden"));
    tree.write(QStringLiteral("a.mov"));
    tree.makeFolder(QStringLiteral("DCIM"));
    const std::optional<QStringList> all = CameraMedia::diskList(tree.root());
    ASSERT_TRUE(all);
    // Compared as sets, because the order in which the disk gives names is not part of the
    // promise.
    EXPECT_EQ(QSet<QString>(all->cbegin(), all->cend()),
              (QSet<QString>{QStringLiteral(".hidden"), QStringLiteral("a.mov"), QStringLiteral("DCIM")}));
    EXPECT_EQ(CameraMedia::diskList(tree.root(), 2)->size(), 2);
    // A plain file and a missing path both give no list, rather than an empty one.
    EXPECT_FALSE(CameraMedia::diskList(tree.path(QStringLiteral("a.mov"))));
    EXPECT_FALSE(CameraMedia::diskList(tree.path(QStringLiteral("missing"))));
    EXPECT_TRUE(CameraMedia::looksLikeCameraMedia(tree.root()));
}
