#include "ui/main/FinderReveal.h"

#include "platform/FakeFileManager.h"
#include "volumes/PrivateSessionBus.h"
#include "support/HangLimit.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Target = FinderReveal::Target;

// A fixed list, so the table gives the same results whatever user runs the tests. A folder
// directly inside one of these counts as a volume, such as /media/ana/Drive.
const QStringList containers{QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/media/ana"),
                             QStringLiteral("/run/media/ana")};

std::optional<Target> targetOf(const QStringList &files, const std::optional<QString> &destination)
{
    return FinderReveal::target(files, destination, containers);
}

Target open(const char *path)
{
    return {Target::open, QString::fromUtf8(path)};
}

} // namespace

// A single distinct file is selected; several open their deepest common folder. MP4/a.mp4 and
// JPG/b.jpg under /media/ana/Drive/Shoot meet at Shoot, which is opened. Files in Drive/A and
// Drive/B meet only at Drive, a volume, so the destination is preferred and Drive is the answer
// only when there is none. The root and the mount folders are treated the same way.
TEST(FinderReveal, WhatTheFileManagerShows)
{
    struct Case
    {
        const char *what;
        QStringList files;
        std::optional<QString> destination;
        std::optional<Target> expected;
    };
    // Lies outside every mount container, so in the rows with files on a drive this path as the
    // answer proves that the destination was chosen over the common folder.
    const QString dest = QStringLiteral("/srv/Footage");
    const Case cases[] = {
        {"one copy is selected", {QStringLiteral("/media/ana/Drive/Shoot/A.mov")}, dest,
         Target{Target::select, QStringLiteral("/media/ana/Drive/Shoot/A.mov")}},
        {"the same copy twice counts once",
         {QStringLiteral("/srv/Footage/A.mov"), QStringLiteral("/srv/Footage/./x/../A.mov")}, dest,
         Target{Target::select, QStringLiteral("/srv/Footage/A.mov")}},
        {"no copies: the destination", {}, dest, open("/srv/Footage")},
        {"no copies, no destination: nothing", {}, std::nullopt, std::nullopt},
        {"two format folders: their parent",
         {QStringLiteral("/media/ana/Drive/Shoot/MP4/a.mp4"), QStringLiteral("/media/ana/Drive/Shoot/JPG/b.jpg")}, dest,
         open("/media/ana/Drive/Shoot")},
        {"one folder",
         {QStringLiteral("/media/ana/Drive/Shoot/MP4/a.mp4"), QStringLiteral("/media/ana/Drive/Shoot/MP4/b.mp4")}, dest,
         open("/media/ana/Drive/Shoot/MP4")},
        {"only the volume in common: the destination",
         {QStringLiteral("/media/ana/Drive/A/a.mp4"), QStringLiteral("/media/ana/Drive/B/b.mp4")}, dest,
         open("/srv/Footage")},
        {"only the volume in common, no destination: the volume",
         {QStringLiteral("/media/ana/Drive/A/a.mp4"), QStringLiteral("/media/ana/Drive/B/b.mp4")}, std::nullopt,
         open("/media/ana/Drive")},
        {"two volumes, no destination: the mount folder",
         {QStringLiteral("/media/ana/One/a.mp4"), QStringLiteral("/media/ana/Two/b.mp4")}, std::nullopt,
         open("/media/ana")},
        {"two volumes under /run/media",
         {QStringLiteral("/run/media/ana/One/a.mp4"), QStringLiteral("/run/media/ana/Two/b.mp4")}, dest,
         open("/srv/Footage")},
        {"a home folder is specific enough, wherever the destination is",
         {QStringLiteral("/home/ana/Footage/A/a.mp4"), QStringLiteral("/home/ana/Footage/B/b.mp4")}, dest,
         open("/home/ana/Footage")},
        {"only the root in common: the destination", {QStringLiteral("/A/x.mov"), QStringLiteral("/B/y.mov")}, dest,
         open("/srv/Footage")},
        {"only the root in common, no destination: the root",
         {QStringLiteral("/A/x.mov"), QStringLiteral("/B/y.mov")}, std::nullopt, open("/")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(targetOf(c.files, c.destination), c.expected) << c.what;
}

TEST(FinderReveal, MountContainersIncludeTheUsersOwn)
{
    const QStringList found = FinderReveal::mountContainers();
    EXPECT_TRUE(found.contains(QStringLiteral("/media")));
    EXPECT_TRUE(found.contains(QStringLiteral("/mnt")));
    // The remaining two entries are covered by the count alone.
    EXPECT_EQ(found.size(), 4);
}

// The decision reaches the desktop's file manager: one copy selected in its folder, several copies as their folder.
TEST(FinderReveal, TheFileManagerIsAskedOverDBus)
{
    // A bus of the test's own keeps the requests away from the file manager of the desktop the
    // tests run on.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection client = bus.connect(QStringLiteral("orvel-reveal"));
    QDBusConnection service = bus.connect(QStringLiteral("orvel-files"));
    FakeFileManager files;
    ASSERT_TRUE(files.registerOn(service));

    FinderReveal::show(targetOf({QStringLiteral("/srv/Footage/Day 1/A#1.mov")}, std::nullopt), client);
    // The call arrives through the bus some time after show() returns. Asserting here also
    // protects the indexing below from an empty list.
    ASSERT_TRUE(waitUntil([&] { return files.calls.size() == 1; }));
    EXPECT_EQ(files.calls[0].method, QStringLiteral("ShowItems"));
    // The path must be percent-encoded: a bare # would start a URI fragment and cut the file name
    // short at "A".
    EXPECT_EQ(files.calls[0].uris, QStringList{QStringLiteral("file:///srv/Footage/Day%201/A%231.mov")});

    // The copies meet at /srv/Footage, which is specific enough to be opened, so the destination
    // /srv is passed over.
    FinderReveal::show(targetOf({QStringLiteral("/srv/Footage/MP4/a.mp4"), QStringLiteral("/srv/Footage/JPG/b.jpg")},
                                QStringLiteral("/srv")),
                       client);
    ASSERT_TRUE(waitUntil([&] { return files.calls.size() == 2; }));
    EXPECT_EQ(files.calls[1].method, QStringLiteral("ShowFolders"));
    EXPECT_EQ(files.calls[1].uris, QStringList{QStringLiteral("file:///srv/Footage")});

    // Nothing to show: nothing is asked, so the next request is the next call.
    FinderReveal::show(std::nullopt, client);
    FinderReveal::show(targetOf({QStringLiteral("/srv/x.mov")}, std::nullopt), client);
    // Waiting for at least three lets a surplus call show up as a failed count instead of a
    // timeout. A call made for the empty target would also arrive first and fail the URI check.
    ASSERT_TRUE(waitUntil([&] { return files.calls.size() >= 3; }));
    EXPECT_EQ(files.calls.size(), 3);
    EXPECT_EQ(files.calls[2].uris, QStringList{QStringLiteral("file:///srv/x.mov")});
}

// Without a file manager on the bus, the folder goes to the desktop's opener; when that cannot open it either, the
// caller hears which folder was not shown, once; when it can, nothing is said.
TEST(FinderReveal, WhenNeitherTheFileManagerNorTheOpenerShowsItTheFolderIsReported)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection client = bus.connect(QStringLiteral("orvel-reveal-alone"));
    struct Case
    {
        const char *what;
        // Every row needs a target, because the checks below dereference it.
        std::optional<FinderReveal::Target> target;
        bool opens;
        QStringList expected;
    };
    const QList<Case> cases{
        {"a file: its folder", targetOf({QStringLiteral("/srv/Footage/Day 1/A#1.mov")}, std::nullopt), false,
         {QStringLiteral("/srv/Footage/Day 1")}},
        {"a folder", FinderReveal::Target{FinderReveal::Target::open, QStringLiteral("/srv/Footage")}, false,
         {QStringLiteral("/srv/Footage")}},
        {"the opener shows it", FinderReveal::Target{FinderReveal::Target::open, QStringLiteral("/srv/Footage")}, true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each row, so the counts below concern one show() call only.
        QList<QUrl> asked;
        QStringList reported;
        bool answered = false;
        FinderReveal::show(
            c.target, client, [&reported](const QString &folder) { reported << folder; },
            [&](const QUrl &url, std::function<void(bool)> done) {
                asked << url;
                done(c.opens);
                // Set after done() has returned, so a report made from within done() is already in
                // the list when the wait ends.
                answered = true;
            });
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_EQ(asked.size(), 1);
        // The opener is given a folder, never the file itself: for /srv/Footage/Day 1/A#1.mov it
        // is asked for /srv/Footage/Day 1. Comparing local paths leaves the URL encoding out of
        // it.
        EXPECT_EQ(asked.first().toLocalFile(), c.target->kind == FinderReveal::Target::select
                                                   ? QFileInfo(c.target->path).path()
                                                   : c.target->path);
        // Comparing whole lists also catches a folder that is reported twice.
        EXPECT_EQ(reported, c.expected);
    }
}
