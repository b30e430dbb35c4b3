#include "engine/StillReadyCheck.h"

#include "scanning/CopyPlaces.h"

#include "support/HangLimit.h"
#include "support/SmallTmpfs.h"
#include "support/TestTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A card folder with one offloaded clip and one short clip the user agreed to leave on the card.
struct Scene
{
    TestTree card;
    TestTree destination;
    CardVolume volume{card.root(), QStringLiteral("CARD"), QStringLiteral("1234-ABCD")};
    QHash<QString, LedgerEntry> entries;
    ShortClipSkip skip;

    Scene()
    {
        card.write(QStringLiteral("DCIM/C0001.MP4"), QByteArray(300, 'a'));
        card.write(QStringLiteral("DCIM/C0002.MP4"), QByteArray(20, 'b'));
        const QString copy = destination.write(QStringLiteral("C0001.MP4"), QByteArray(300, 'a'));
        // The copy keeps the time the camera gave the file, as a run's copies do.
        const timespec shot[2] = {{1700000000, 0}, {1700000000, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), shot, 0);
        const CardInventory before = inventory();
        for (const Clip &clip : before.newClips) {
            if (clip.relativePath == u"DCIM/C0001.MP4") {
                const QString key = clip.ledgerKey(volume.volumeIdentity());
                const LedgerEntry entry{key, volume.name, clip.relativePath, copy, clip.size, {}, {}};
                entries.insert(key, withCopyTime(entry, CopyLook::at(copy)));
            } else {
                skip.clips.append(clip);
                skip.ids.insert(clip.id());
            }
        }
    }

    CardInventory inventory() const
    {
        return StillReadyCheck::freshInventory(volume.url, volume.volumeIdentity(), FileRules::standard(), entries);
    }

    StillReadyCheck confirm() const
    {
        return StillReadyCheck::atConfirmation(volume, FileRules::standard(), entries, inventory(), skip);
    }
};

} // namespace

TEST(StillReadyCheck, ACardAsConfirmedIsStillReady)
{
    Scene s;
    const StillReadyCheck check = s.confirm();
    EXPECT_EQ(check.discarding.size(), 1);
    EXPECT_EQ(check(), std::nullopt);
}

TEST(StillReadyCheck, AnyChangeAfterTheConfirmationSaysWhatChanged)
{
    const std::tuple<const char *, std::function<void(Scene &)>, QString> changes[] = {
        {"a file added", [](Scene &s) { s.card.write(QStringLiteral("DCIM/C0003.MP4"), "new"); },
         QStringLiteral("“DCIM/C0003.MP4” isn’t offloaded yet, so CARD wasn’t formatted.")},
        {"the short clip rewritten", [](Scene &s) { s.card.write(QStringLiteral("DCIM/C0002.MP4"), "longer now"); },
         QStringLiteral("“DCIM/C0002.MP4” isn’t offloaded yet, so CARD wasn’t formatted.")},
        {"the copy gone", [](Scene &s) { QFile::remove(s.destination.path(QStringLiteral("C0001.MP4"))); },
         QStringLiteral("1 copy is no longer at the destination, so CARD wasn’t formatted.")},
        {"the copy cut short", [](Scene &s) { s.destination.write(QStringLiteral("C0001.MP4"), "cut"); },
         QStringLiteral("1 copy is no longer at the destination, so CARD wasn’t formatted.")},
        {"the copy written over by another file of its size",
         [](Scene &s) { s.destination.write(QStringLiteral("C0001.MP4"), QByteArray(300, 'z')); },
         QStringLiteral("1 copy is no longer at the destination, so CARD wasn’t formatted.")},
    };
    for (const auto &[what, change, why] : changes) {
        Scene s;
        const StillReadyCheck check = s.confirm();
        change(s);
        EXPECT_EQ(check(), why) << what;
    }
}

// An entry that knew no place gets the place of the copy its check found the same, for the ledger to keep; never the
// card's own file system, known by the card's UUID, however the copy's drive came to be taken for it (a device of the
// card's file system that udev named for the drive): the card would then be looked for as its own copy's drive.
TEST(StillReadyCheck, TheCardsUuidIsNeverGivenAsTheCopysPlace)
{
    const struct
    {
        const char *what;
        QString driveSource; // the destination's drive, whose UUID is its name after "/dev/"
        QStringList placed;
    } cases[] = {
        {"the destination on a drive of its own", QStringLiteral("/dev/AAAA"), {QStringLiteral("uuid:AAAA")}},
        {"the destination on the card's file system by its UUID", QStringLiteral("/dev/1234-ABCD"), {}},
    };
    for (const auto &c : cases) {
        Scene s;
        ASSERT_EQ(s.volume.volumeIdentity(), QStringLiteral("1234-ABCD"));
        StillReadyCheck check = s.confirm();
        QList<MountEntry> mounts(2);
        mounts[0].mountPoint = QStringLiteral("/");
        mounts[0].root = QStringLiteral("/");
        mounts[0].source = QStringLiteral("rootfs");
        mounts[1].mountPoint = QFileInfo(s.destination.root()).canonicalFilePath();
        mounts[1].root = QStringLiteral("/");
        mounts[1].source = c.driveSource;
        check.readPlaces = [mounts] {
            return CopyPlaces(mounts, [](const MountEntry &mount) {
                return mount.source.startsWith(QLatin1String("/dev/")) ? mount.source.mid(5) : QString();
            });
        };
        const StillReadyCheck::Result result = check.run();
        ASSERT_EQ(result.refusal, std::nullopt) << c.what;
        ASSERT_EQ(result.confirmed.size(), 1) << c.what;
        QStringList placed;
        for (const LedgerEntry &entry : result.placed)
            placed << entry.copyFileSystem;
        EXPECT_EQ(placed, c.placed) << c.what;
    }
}

TEST(StillReadyCheck, IgnoredFilesDoNotCount)
{
    Scene s;
    const StillReadyCheck check = s.confirm();
    s.card.write(QStringLiteral(".Trashes/501/x.MP4"), "junk");
    s.card.write(QStringLiteral("DCIM/._C0001.MP4"), "resource fork");
    EXPECT_EQ(check(), std::nullopt);
}

namespace {

struct Shot
{
    const char *name;
    qint64 size;
    qint64 second; // its modification time
    int seed;      // which bytes it holds: files of other seeds differ from it at every block
};

// Bytes that differ from one block to the next and from one seed to another, so a comparison that reads the wrong
// blocks, or fewer of them, finds a difference where it should not or misses one.
QByteArray bytesOf(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 12) * 7 + seed * 29) & 0xff);
    return bytes;
}

void setTime(const QString &path, qint64 second)
{
    const timespec when[2] = {{time_t(second), 0}, {time_t(second), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0);
}

// Changes bytes of the file at `path` in place and sets its time back, as bit rot or an editor keeping times would.
void changeInPlace(const QString &path, qint64 offset, qint64 length, qint64 second)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    const QByteArray was = file.read(length);
    QByteArray changed = was;
    for (char &byte : changed)
        byte = char(~byte);
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(changed), length);
    file.close();
    setTime(path, second);
}

// A card whose every file was offloaded: each copy holds the file's bytes and keeps its time, as a run's copies do.
// The copies are in the folder `copies` of the destination (its root when empty), which is made in
// `destinationParent`.
struct Offloaded
{
    TestTree card;
    TestTree destination;
    CardVolume volume{card.root(), QStringLiteral("CARD"), QStringLiteral("1234-ABCD")};
    QHash<QString, LedgerEntry> entries;

    explicit Offloaded(const QList<Shot> &shots, const QString &copies = {},
                       const QString &destinationParent = QDir::tempPath())
        : destination(destinationParent)
    {
        const QString folder = copies.isEmpty() ? QString() : copies + u'/';
        for (const Shot &shot : shots) {
            setTime(card.write(QStringLiteral("DCIM/") + QLatin1String(shot.name), bytesOf(shot.size, shot.seed)),
                    shot.second);
            setTime(destination.write(folder + QLatin1String(shot.name), bytesOf(shot.size, shot.seed)), shot.second);
        }
        for (const Clip &clip : inventory().newClips) {
            const QString key = clip.ledgerKey(volume.volumeIdentity());
            const QString copy = destination.path(folder + clip.relativePath.section(u'/', -1));
            const LedgerEntry entry{key, volume.name, clip.relativePath, copy, clip.size, {}, {}};
            entries.insert(key, withCopyTime(entry, CopyLook::at(copy)));
        }
    }

    CardInventory inventory() const
    {
        return StillReadyCheck::freshInventory(volume.url, volume.volumeIdentity(), FileRules::standard(), entries);
    }

    StillReadyCheck confirm() const
    {
        return StillReadyCheck::atConfirmation(volume, FileRules::standard(), entries, inventory(), {});
    }
};

QStringList relativePathsOf(const QList<StillReadyCheck::CopyPair> &pairs)
{
    QStringList paths;
    for (const StillReadyCheck::CopyPair &pair : pairs)
        paths.append(pair.relativePath);
    return paths;
}

QString doesNotMatch(const QString &relativePath)
{
    return QStringLiteral("The copy of “%1” at the destination doesn’t match the file on CARD, so it wasn’t formatted.")
        .arg(relativePath);
}

} // namespace

// A burst shares its size and its second, so a sibling's copy put at a file's copy path with its time kept (`cp -p`)
// passes every look at the destination: only its bytes tell it apart, and the erase is refused naming the file, whose
// recorded copy is told as found wanting.
TEST(StillReadyCheck, ASiblingsCopyPutInPlaceWithItsTimeKeptIsRefused)
{
    for (const qint64 size : {qint64(300), 5 * BlockSample::edgeBytes + 7}) {
        Offloaded s({{"IMG_0001.CR3", size, 1700000000, 1}, {"IMG_0002.CR3", size, 1700000000, 2}});
        StillReadyCheck check = s.confirm();
        QList<LedgerEntry> wanting;
        check.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy); };
        ASSERT_EQ(check(), std::nullopt) << size;
        ASSERT_TRUE(wanting.isEmpty()) << size;
        const QString culled = s.destination.path(QStringLiteral("IMG_0001.CR3"));
        ASSERT_TRUE(QFile::remove(culled));
        ASSERT_TRUE(QFile::copy(s.destination.path(QStringLiteral("IMG_0002.CR3")), culled));
        setTime(culled, 1700000000);
        ASSERT_EQ(s.inventory().offloaded.size(), 2) << "size and time alone still call it offloaded";
        EXPECT_EQ(check(), doesNotMatch(QStringLiteral("DCIM/IMG_0001.CR3"))) << size;
        ASSERT_EQ(wanting.size(), 1) << size;
        EXPECT_EQ(wanting.first().destinationPath, culled) << size;
        LedgerEntry recorded = s.entries.value(wanting.first().sourceKey);
        recorded.wantingBecause = LedgerEntry::Wanting::different;
        EXPECT_EQ(wanting.first(), recorded) << "the copy holds other bytes; size " << size;
    }
}

// Every offloaded file is compared with its copy, on a card whose files all differ in size and time as well: a change
// that keeps a copy's size and time (bit rot, an editor writing in place, another file put there with its time set
// back) or the card file's (replaced after the offload) is refused, wherever in the file it lies within the reach of
// the blocks: the edges always, a stretch longer than two of the parts between them always, a file of up to
// BlockSample::wholeBytes whole. Every copy found wrong is named, in the card's order.
TEST(StillReadyCheck, EveryFileIsComparedWithItsCopyWhereverTheChangeLies)
{
    const qint64 shot = 1700000000;
    // Four files a minute apart, none of one size: nothing on the card looks like anything else.
    const QList<Shot> shots{{"A.CR3", 500000, shot, 1},
                            {"B.CR3", 500001, shot + 60, 2},
                            {"C.JPG", 200000, shot + 120, 3},
                            {"D.CR3", 8 * 1024 * 1024 + 3, shot + 180, 4}};
    const QString a = QStringLiteral("DCIM/A.CR3");
    const QString b = QStringLiteral("DCIM/B.CR3");
    const QString c = QStringLiteral("DCIM/C.JPG");
    const QString d = QStringLiteral("DCIM/D.CR3");
    const auto copyOf = [](Offloaded &s, const char *name) { return s.destination.path(QLatin1String(name)); };
    const struct
    {
        const char *what;
        std::function<void(Offloaded &)> change;
        QStringList mismatched;
    } cases[] = {
        {"nothing changed", [](Offloaded &) {}, {}},
        {"a copy's first byte", [&](Offloaded &s) { changeInPlace(copyOf(s, "B.CR3"), 0, 1, shot + 60); }, {b}},
        {"a copy's last byte", [&](Offloaded &s) { changeInPlace(copyOf(s, "B.CR3"), 500000, 1, shot + 60); }, {b}},
        {"100,000 bytes of a copy from offset 100,000",
         [&](Offloaded &s) { changeInPlace(copyOf(s, "B.CR3"), 100000, 100000, shot + 60); }, {b}},
        {"3 MiB in the middle of a raw photo's copy",
         [&](Offloaded &s) { changeInPlace(copyOf(s, "D.CR3"), 3 * 1024 * 1024, 3 * 1024 * 1024, shot + 180); },
         {d}},
        {"one byte at offset 100,000 of a small photo's copy",
         [&](Offloaded &s) { changeInPlace(copyOf(s, "C.JPG"), 100000, 1, shot + 120); }, {c}},
        {"another file of the size put at the copy's place, its time set back",
         [&](Offloaded &s) { setTime(s.destination.write(QStringLiteral("B.CR3"), bytesOf(500001, 9)), shot + 60); },
         {b}},
        {"the card file replaced after the offload by another of its path, size and second",
         [&](Offloaded &s) { setTime(s.card.write(b, bytesOf(500001, 9)), shot + 60); }, {b}},
        {"two copies written over in place",
         [&](Offloaded &s) {
             changeInPlace(copyOf(s, "D.CR3"), 0, 1, shot + 180);
             changeInPlace(copyOf(s, "A.CR3"), 499999, 1, shot);
         },
         {a, d}},
    };
    for (const auto &c : cases) {
        Offloaded s(shots);
        const auto reads = std::make_shared<std::atomic<int>>(0);
        StillReadyCheck check = s.confirm();
        check.sample = [reads](const QString &path, const BlockSample::Spans &spans) {
            ++*reads;
            return SampleRead::of(path, spans);
        };
        c.change(s);
        ASSERT_EQ(s.inventory().offloaded.size(), 4) << c.what << ": size and time alone still call it offloaded";
        const StillReadyCheck::Result result = check.run();
        EXPECT_EQ(relativePathsOf(result.mismatched), c.mismatched) << c.what;
        EXPECT_EQ(result.refusal, c.mismatched.isEmpty() ? std::nullopt : std::optional(doesNotMatch(c.mismatched.first())))
            << c.what;
        EXPECT_EQ(reads->load(), 8) << c.what << ": each file and its copy once";
    }
}

// The blocks between the edges are drawn afresh for each check, so no file can be made beforehand to pass at them;
// within one check a file and its copy are read at the same blocks.
TEST(StillReadyCheck, TheComparedBlocksAreDrawnAfreshAtEachCheck)
{
    Offloaded s({{"A.CR3", 500000, 1700000000, 1}, {"B.CR3", 700000, 1700000060, 2}});
    const auto read = std::make_shared<QHash<QString, QList<BlockSample::Spans>>>();
    const auto lock = std::make_shared<std::mutex>();
    StillReadyCheck check = s.confirm();
    check.sample = [read, lock](const QString &path, const BlockSample::Spans &spans) {
        const std::lock_guard locked(*lock);
        (*read)[path.section(u'/', -1)].append(spans);
        return SampleRead::of(path, spans);
    };
    ASSERT_EQ(check(), std::nullopt);
    ASSERT_EQ(check(), std::nullopt);
    bool drawnAgain = false;
    for (const QString &name : {QStringLiteral("A.CR3"), QStringLiteral("B.CR3")}) {
        const QList<BlockSample::Spans> spans = read->value(name);
        ASSERT_EQ(spans.size(), 4) << name.toStdString() << ": the file and its copy, twice";
        EXPECT_EQ(spans.at(0), spans.at(1)) << name.toStdString();
        EXPECT_EQ(spans.at(2), spans.at(3)) << name.toStdString();
        drawnAgain = drawnAgain || spans.at(0) != spans.at(2);
    }
    // Two files each drawn twice from millions of possible drawings: alike every time only by a fault.
    EXPECT_TRUE(drawnAgain);
}

// An entry from before copies' places and times were kept names its copy by path alone. Another drive of its drive's
// name, mounted where that one was, holds a file of the copy's name and size: size alone calls the card file offloaded,
// the entry gets no place from it, and the comparison refuses the erase. The old entry whose copy the comparison found
// the same is given the place of that copy.
TEST(StillReadyCheck, AnOldEntryAtADecoyDriveOfItsNameGetsNoPlaceAndTheCardIsRefused)
{
    Offloaded s({{"A.CR3", 300000, 1700000000, 1}, {"B.CR3", 300001, 1700000060, 2}});
    for (LedgerEntry &entry : s.entries)
        entry.copyModifiedMsecs.reset();
    s.destination.write(QStringLiteral("B.CR3"), bytesOf(300001, 7));
    const StillReadyCheck check = s.confirm();
    ASSERT_EQ(s.inventory().offloaded.size(), 2) << "size alone calls it offloaded";
    const CopyPlaces places = CopyPlaces::current();
    for (LedgerEntry entry : std::as_const(s.entries)) {
        EXPECT_FALSE(notePlace(entry, places)) << entry.sourceRelativePath.toStdString();
        EXPECT_FALSE(entry.hasPlace()) << entry.sourceRelativePath.toStdString();
    }
    const StillReadyCheck::Result result = check.run();
    EXPECT_EQ(result.refusal, doesNotMatch(QStringLiteral("DCIM/B.CR3")));
    EXPECT_EQ(relativePathsOf(result.mismatched), QStringList{QStringLiteral("DCIM/B.CR3")});
    EXPECT_EQ(relativePathsOf(result.confirmed), QStringList{QStringLiteral("DCIM/A.CR3")});
    ASSERT_EQ(result.placed.size(), 1);
    EXPECT_EQ(result.placed.first().sourceRelativePath, QStringLiteral("DCIM/A.CR3"));
    EXPECT_TRUE(result.placed.first().hasPlace());
    EXPECT_EQ(places.whereNow(result.placed.first()), s.entries.value(result.placed.first().sourceKey).destinationPath);
}

namespace {

const QList<Shot> twoShots{{"A.CR3", 300000, 1700000000, 1}, {"B.CR3", 300001, 1700000060, 2}};
const QString fileA = QStringLiteral("DCIM/A.CR3");
const QString fileB = QStringLiteral("DCIM/B.CR3");

// The folder at `from` moved to `to`, and a symbolic link to it left in its place.
void moveLeavingLink(const QString &from, const QString &to)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
    ASSERT_TRUE(QDir().rename(from, to));
    ASSERT_TRUE(QFile::link(to, from));
}

// Undoes a mount made on `target` when it goes.
std::shared_ptr<void> unmountingAtEnd(const QString &target)
{
    return std::shared_ptr<void>(nullptr, [target = QFile::encodeName(target)](void *) {
        ::umount2(target.constData(), MNT_DETACH);
    });
}

} // namespace

// A copy counts only where it is another file on its own drive. The copies' folder moved into a hidden folder of the
// card (which the scan sets aside) with a link left in its place, or made a link to the card's own folder, or the
// card's folder bind-mounted on it: every copy is found with its size and time and holds its card file's bytes, yet
// the only bytes are on the card. Copies recorded on their drive and reached through a link onto another drive are
// no copies either. The erase is refused saying why, and every such copy is told as found wanting, so it reads missing.
TEST(StillReadyCheck, ACopyOnTheCardOrOffItsOwnDriveIsNoCopy)
{
    const QString onCard = QStringLiteral("The copy of “DCIM/A.CR3” is on CARD itself, so it wasn’t formatted.");
    const QString offItsDrive =
        QStringLiteral("The copy of “DCIM/A.CR3” was found on another drive than its own, so CARD wasn’t formatted.");
    const struct
    {
        const char *what;
        bool needsRoot; // to mount
        bool placed;    // the entries know their copies' places
        std::function<std::shared_ptr<void>(Offloaded &)> arrange;
        QString refusal;
        bool destinationOnTmpfs = false; // the copies on a drive of their own
    } cases[] = {
        {"the copies' folder moved into a hidden folder of the card, a link left in its place", false, false,
         [](Offloaded &s) {
             moveLeavingLink(s.destination.path(QStringLiteral("Footage")), s.card.path(QStringLiteral(".Trash/F")));
             return std::shared_ptr<void>();
         },
         onCard},
        {"the same with entries that know their places", false, true,
         [](Offloaded &s) {
             moveLeavingLink(s.destination.path(QStringLiteral("Footage")), s.card.path(QStringLiteral(".Trash/F")));
             return std::shared_ptr<void>();
         },
         onCard},
        {"the copies' folder a link to the card's own folder", false, false,
         [](Offloaded &s) {
             const QString footage = s.destination.path(QStringLiteral("Footage"));
             EXPECT_TRUE(QDir(footage).removeRecursively());
             EXPECT_TRUE(QFile::link(s.card.path(QStringLiteral("DCIM")), footage));
             return std::shared_ptr<void>();
         },
         onCard},
        {"the card's folder bind-mounted on the copies' folder", true, false,
         [](Offloaded &s) {
             const QString footage = s.destination.path(QStringLiteral("Footage"));
             EXPECT_EQ(::mount(QFile::encodeName(s.card.path(QStringLiteral("DCIM"))).constData(),
                               QFile::encodeName(footage).constData(), nullptr, MS_BIND, nullptr),
                       0)
                 << std::strerror(errno);
             return unmountingAtEnd(footage);
         },
         onCard},
        {"a hidden folder of the card holding the copies bind-mounted on their folder on another drive", true, true,
         [](Offloaded &s) {
             const QString footage = s.destination.path(QStringLiteral("Footage"));
             const QString hidden = s.card.path(QStringLiteral(".Trash/F"));
             EXPECT_TRUE(QDir().mkpath(hidden));
             for (const Shot &shot : twoShots) {
                 const QString name = u'/' + QLatin1String(shot.name);
                 EXPECT_TRUE(QFile::copy(footage + name, hidden + name));
                 setTime(hidden + name, shot.second);
                 EXPECT_TRUE(QFile::remove(footage + name));
             }
             EXPECT_EQ(::mount(QFile::encodeName(hidden).constData(), QFile::encodeName(footage).constData(), nullptr,
                               MS_BIND, nullptr),
                       0)
                 << std::strerror(errno);
             return unmountingAtEnd(footage);
         },
         onCard, true},
        {"recorded copies reached through a link on another drive holding their bytes and times", true, true,
         [](Offloaded &s) {
             auto other = std::make_shared<SmallTmpfs>(4 * 1024 * 1024);
             EXPECT_EQ(other->unavailableReason(), QString());
             const QString footage = s.destination.path(QStringLiteral("Footage"));
             const QString there = other->path(QStringLiteral("Footage"));
             EXPECT_TRUE(QDir().mkpath(there));
             for (const Shot &shot : twoShots) {
                 const QString name = u'/' + QLatin1String(shot.name);
                 EXPECT_TRUE(QFile::copy(footage + name, there + name));
                 setTime(there + name, shot.second);
             }
             EXPECT_TRUE(QDir(footage).removeRecursively());
             EXPECT_TRUE(QFile::link(there, footage));
             return std::shared_ptr<void>(other);
         },
         offItsDrive},
    };
    for (const auto &c : cases) {
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        const auto drive = c.destinationOnTmpfs ? std::make_shared<SmallTmpfs>(4 * 1024 * 1024) : nullptr;
        if (drive) {
            ASSERT_EQ(drive->unavailableReason(), QString()) << c.what;
        }
        Offloaded s(twoShots, QStringLiteral("Footage"), drive ? drive->root() : QDir::tempPath());
        if (c.placed) {
            const CopyPlaces places = CopyPlaces::current();
            for (LedgerEntry &entry : s.entries) {
                entry = withPlace(entry, places);
                ASSERT_TRUE(entry.hasPlace()) << c.what;
            }
        }
        StillReadyCheck check = s.confirm();
        QStringList wanting;
        check.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy.sourceRelativePath); };
        const std::shared_ptr<void> kept = c.arrange(s);
        ASSERT_EQ(s.inventory().offloaded.size(), 2) << c.what << ": size and time still call it offloaded";
        const StillReadyCheck::Result result = check.run();
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
        EXPECT_EQ(relativePathsOf(result.misplaced), QStringList({fileA, fileB})) << c.what;
        EXPECT_TRUE(result.confirmed.isEmpty()) << c.what;
        wanting.sort();
        EXPECT_EQ(wanting, QStringList({fileA, fileB})) << c.what;
    }
}

// The comparing takes a while (half a minute on a card of 2,000 files), and any program may write to a copy meanwhile
// (the card itself is held still, read-only, from before the check to the erase). Right after the copy of DCIM/A.CR3
// is read (its comparison done, the card's other file perhaps still being compared), something changes; the check
// itself finds nothing, and the look again right before the erase sees what changed, its time kept or not, and says
// what.
TEST(StillReadyCheck, WhatChangesWhileTheCheckRunsIsSeenByTheLookAgain)
{
    const qint64 shot = 1700000000;
    const struct
    {
        const char *what;
        std::function<void(Offloaded &)> change;
        std::optional<QString> refusal;
    } cases[] = {
        {"nothing", [](Offloaded &) {}, std::nullopt},
        {"the compared copy changed in place, its time kept",
         [](Offloaded &s) { changeInPlace(s.destination.path(QStringLiteral("A.CR3")), 1000, 1, shot); },
         QStringLiteral("The copy of “DCIM/A.CR3” changed after Orvel compared it, so CARD wasn’t formatted.")},
        {"the compared copy replaced by another file of its bytes, size and time",
         [](Offloaded &s) {
             const QString copy = s.destination.path(QStringLiteral("A.CR3"));
             const QString other = s.destination.path(QStringLiteral("A.CR3.new"));
             EXPECT_TRUE(QFile::copy(copy, other));
             setTime(other, shot);
             EXPECT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(copy).constData()), 0);
         },
         QStringLiteral("The copy of “DCIM/A.CR3” changed after Orvel compared it, so CARD wasn’t formatted.")},
    };
    for (const auto &c : cases) {
        Offloaded s(twoShots);
        StillReadyCheck check = s.confirm();
        QList<LedgerEntry> wanting;
        check.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy); };
        const auto changed = std::make_shared<std::atomic<bool>>(false);
        check.sample = [&s, &c, changed, copy = s.destination.path(QStringLiteral("A.CR3"))](
                           const QString &path, const BlockSample::Spans &spans) {
            SampleRead read = SampleRead::of(path, spans);
            if (path == copy && !changed->exchange(true))
                c.change(s);
            return read;
        };
        const StillReadyCheck::Result result = check.run();
        ASSERT_TRUE(changed->load()) << c.what;
        EXPECT_EQ(result.refusal, std::nullopt) << c.what << ": the comparison itself was right";
        EXPECT_EQ(relativePathsOf(result.confirmed), QStringList({fileA, fileB})) << c.what;
        EXPECT_EQ(check.lookAgain(result), c.refusal) << c.what;
        EXPECT_TRUE(wanting.isEmpty()) << c.what;
    }
}

// A destination drive that goes away in the middle of the check leaves every copy not yet read unreadable while the
// card files read: none of them is told as found wanting (they would read missing and be copied again under new
// names), and the erase is refused for the drive. So does a copy opened as its drive is unmounted (`umount -f`): the
// open file then reads as a path on the drive below, off its own drive. A drive whose every read fails while its
// folders still list (a pulled drive whose helper lives) failed as a whole: nothing is told either. A copy gone from
// a drive whose other copies read is no copy any more.
TEST(StillReadyCheck, ADestinationThatStopsAnsweringMarksNothing)
{
    QList<Shot> shots;
    static const char *const names[] = {"A.CR3", "B.CR3", "C.CR3", "D.CR3", "E.CR3", "F.CR3", "G.CR3", "H.CR3"};
    for (int i = 0; i < 8; ++i)
        shots.append({names[i], 200000 + i, 1700000000 + 60 * i, i + 1});
    const QString driveStopped = QStringLiteral("The destination drive stopped answering, so CARD wasn’t formatted.");
    const auto nothing = [](SmallTmpfs &, Offloaded &) {};
    const auto asRead = [](SmallTmpfs &, const QString &, SampleRead &) {};
    const struct
    {
        const char *what;
        std::function<void(SmallTmpfs &, Offloaded &)> whileCFileIsRead;
        // Told of every copy read, with what was read.
        std::function<void(SmallTmpfs &, const QString &copy, SampleRead &)> copyRead;
        QString refusal;
        QStringList wanting;
    } cases[] = {
        {"the destination drive unmounted", [](SmallTmpfs &drive, Offloaded &) { EXPECT_TRUE(drive.unmount()); },
         asRead, driveStopped, {}},
        {"the drive unmounted while the copy of C is open", nothing,
         [](SmallTmpfs &drive, const QString &copy, SampleRead &read) {
             if (!copy.endsWith(QLatin1String("/C.CR3")))
                 return;
             // The kernel names a file open on a detached mount by its path inside that mount.
             const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             EXPECT_TRUE(drive.unmount());
             char target[4096];
             const ssize_t length =
                 ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
             ::close(fd);
             ASSERT_GT(length, 0);
             read.openedPath = QFile::decodeName(QByteArray(target, int(length)));
         },
         driveStopped, {}},
        {"every read of the drive failing while its folders list", nothing,
         [](SmallTmpfs &, const QString &, SampleRead &read) { read = SampleRead(); }, driveStopped, {}},
        {"the copy of one file deleted from the drive",
         [](SmallTmpfs &, Offloaded &s) { EXPECT_TRUE(QFile::remove(s.destination.path(QStringLiteral("F/C.CR3")))); },
         asRead, QStringLiteral("Orvel couldn’t compare “DCIM/C.CR3” with its copy, so CARD wasn’t formatted."),
         {QStringLiteral("DCIM/C.CR3")}},
    };
    for (const auto &c : cases) {
        SmallTmpfs drive(16 * 1024 * 1024);
        ORVEL_REQUIRE_TMPFS(drive);
        Offloaded s(shots, QStringLiteral("F"), drive.root());
        // Placed, as a run records them: the drive, without a UUID, is known by where it is mounted.
        const CopyPlaces places = CopyPlaces::current();
        for (LedgerEntry &entry : s.entries) {
            entry = withPlace(entry, places);
            ASSERT_TRUE(entry.hasPlace()) << c.what;
        }
        StillReadyCheck check = s.confirm();
        QStringList wanting;
        check.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy.sourceRelativePath); };
        const auto changed = std::make_shared<std::atomic<bool>>(false);
        const auto reading = std::make_shared<std::mutex>();
        check.sample = [&, changed, reading](const QString &path, const BlockSample::Spans &spans) {
            SampleRead read = SampleRead::of(path, spans);
            const std::lock_guard lock(*reading);
            if (path == s.card.path(QStringLiteral("DCIM/C.CR3")) && !changed->exchange(true))
                c.whileCFileIsRead(drive, s);
            if (path.startsWith(drive.root()))
                c.copyRead(drive, path, read);
            return read;
        };
        const StillReadyCheck::Result result = check.run();
        ASSERT_TRUE(changed->load()) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
        EXPECT_EQ(wanting, c.wanting) << c.what;
        EXPECT_TRUE(result.mismatched.isEmpty()) << c.what;
    }
}

// The look again at the copies right before the erase, on a destination that stops answering after the comparison (a
// network folder whose server went away): the copies it looked at before count as the drive answering, then it ends
// on its own once the drive has answered nothing for its limit, with the drive's sentence, and at once on a stop, the
// look still hanging either way. A drive that never answers stands in for the hang; its limit is the test's own.
TEST(StillReadyCheck, TheLookAgainAtACopyThatHangsEnds)
{
    using namespace std::chrono_literals;
    Scene s;
    for (const bool stopped : {false, true}) {
        StillReadyCheck check = s.confirm();
        const auto released = std::make_shared<std::promise<void>>();
        const auto hanging = std::make_shared<std::promise<void>>();
        const auto looks = std::make_shared<std::atomic<int>>(0);
        check.lookAgainAt = [gate = released->get_future().share(), hanging, looks](const ComparedFile &,
                                                                                    const QString &) {
            if (looks->fetch_add(1) > 0) {
                hanging->set_value();
                gate.wait();
            }
            return std::optional<QString>();
        };
        std::stop_source stop;
        check.stop = stop.get_token();
        check.quietLimit = stopped ? 1h : 50ms;
        StillReadyCheck::Result compared;
        compared.compared = {ComparedFile{}, ComparedFile{}, ComparedFile{}};
        std::future<std::optional<QString>> result =
            std::async(std::launch::async, [check, compared] { return check.lookAgain(compared); });
        if (stopped) {
            ASSERT_EQ(hanging->get_future().wait_for(std::chrono::milliseconds(HangLimit::msecs)),
                      std::future_status::ready);
            stop.request_stop();
        }
        const bool ended =
            result.wait_for(std::chrono::milliseconds(HangLimit::msecs)) == std::future_status::ready;
        released->set_value(); // lets the hung look go
        ASSERT_TRUE(ended) << stopped << ": the look again ended while the drive hung";
        EXPECT_EQ(result.get(),
                  stopped ? QStringLiteral("CARD wasn’t formatted.")
                          : QStringLiteral("The destination drive stopped answering, so CARD wasn’t formatted."))
            << stopped;
        EXPECT_EQ(looks->load(), 2) << stopped << ": the look after the hung one was never asked";
    }
}
