#include "engine/StillReadyCheck.h"

#include "support/TestTree.h"

#include <QFile>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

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
    const QString changed = QStringLiteral("Something on CARD changed and isn’t offloaded yet, so it wasn’t formatted.");
    const std::tuple<const char *, std::function<void(Scene &)>, QString> changes[] = {
        {"a file added", [](Scene &s) { s.card.write(QStringLiteral("DCIM/C0003.MP4"), "new"); }, changed},
        {"the short clip rewritten", [](Scene &s) { s.card.write(QStringLiteral("DCIM/C0002.MP4"), "longer now"); },
         changed},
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
    char fill;
};

void setTime(const QString &path, qint64 second)
{
    const timespec when[2] = {{time_t(second), 0}, {time_t(second), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0);
}

// A card whose every file was offloaded: each copy holds the file's bytes and keeps its time, as a run's copies do.
struct Offloaded
{
    TestTree card;
    TestTree destination;
    CardVolume volume{card.root(), QStringLiteral("CARD"), QStringLiteral("1234-ABCD")};
    QHash<QString, LedgerEntry> entries;

    explicit Offloaded(const QList<Shot> &shots)
    {
        for (const Shot &shot : shots) {
            setTime(card.write(QStringLiteral("DCIM/") + QLatin1String(shot.name), QByteArray(shot.size, shot.fill)),
                    shot.second);
            setTime(destination.write(QLatin1String(shot.name), QByteArray(shot.size, shot.fill)), shot.second);
        }
        for (const Clip &clip : inventory().newClips) {
            const QString key = clip.ledgerKey(volume.volumeIdentity());
            const QString copy = destination.path(clip.relativePath.section(u'/', -1));
            const LedgerEntry entry{key, volume.name, clip.relativePath, copy, clip.size, {}, {}};
            entries.insert(key, withCopyTime(entry, CopyLook::at(copy)));
        }
    }

    CardInventory inventory() const
    {
        return StillReadyCheck::freshInventory(volume.url, volume.volumeIdentity(), FileRules::standard(), entries);
    }

    // The check as confirmed now, reading its samples through `reads`, which counts them.
    StillReadyCheck confirm(std::shared_ptr<std::atomic<int>> reads) const
    {
        StillReadyCheck check =
            StillReadyCheck::atConfirmation(volume, FileRules::standard(), entries, inventory(), {});
        check.sample = [reads](const QString &path, qint64 size) {
            ++*reads;
            return BlockSample::read(path, size);
        };
        return check;
    }
};

} // namespace

// A burst shares its size and its second, so a sibling's copy put at a file's copy path with its time kept (`cp -p`)
// passes every look at the destination: only its bytes tell it apart, and the erase is refused naming the file, whose
// recorded copy is told as found wanting.
TEST(StillReadyCheck, ASiblingsCopyPutInPlaceWithItsTimeKeptIsRefused)
{
    for (const qint64 size : {qint64(300), 5 * BlockSample::blockBytes + 7}) {
        Offloaded s({{"IMG_0001.CR3", size, 1700000000, 'a'}, {"IMG_0002.CR3", size, 1700000000, 'b'}});
        const auto reads = std::make_shared<std::atomic<int>>(0);
        StillReadyCheck check = s.confirm(reads);
        QList<LedgerEntry> wanting;
        check.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy); };
        ASSERT_EQ(check(), std::nullopt) << size;
        ASSERT_TRUE(wanting.isEmpty()) << size;
        const QString culled = s.destination.path(QStringLiteral("IMG_0001.CR3"));
        ASSERT_TRUE(QFile::remove(culled));
        ASSERT_TRUE(QFile::copy(s.destination.path(QStringLiteral("IMG_0002.CR3")), culled));
        setTime(culled, 1700000000);
        ASSERT_EQ(s.inventory().offloaded.size(), 2) << "size and time alone still call it offloaded";
        EXPECT_EQ(check(), QStringLiteral("The copy of “DCIM/IMG_0001.CR3” at the destination doesn’t match the "
                                          "file on CARD, so it wasn’t formatted."))
            << size;
        ASSERT_EQ(wanting.size(), 1) << size;
        EXPECT_EQ(wanting.first().destinationPath, culled) << size;
        EXPECT_EQ(wanting.first(), s.entries.value(wanting.first().sourceKey)) << size;
    }
}

// Bytes are read only where size and time cannot tell files apart: another file of the card, or another recorded
// copy, of the same size and a time within the slack. Elsewhere the check reads nothing.
TEST(StillReadyCheck, OnlyFilesThatSizeAndTimeCannotTellApartAreRead)
{
    const qint64 second = 1700000000;
    const LedgerEntry elsewhere{QStringLiteral("OTHER|DCIM/IMG_0009.CR3|300|1700000000"), QStringLiteral("OTHER"),
                                QStringLiteral("DCIM/IMG_0009.CR3"), QStringLiteral("/elsewhere/IMG_0009.CR3"), 300,
                                {}, {}, second * 1000 + 500};
    const struct
    {
        const char *what;
        QList<Shot> shots;
        std::optional<LedgerEntry> other;
        int reads;
    } cases[] = {
        {"sizes differ", {{"A.CR3", 300, second, 'a'}, {"B.CR3", 301, second, 'b'}}, std::nullopt, 0},
        {"times differ by the slack", {{"A.CR3", 300, second, 'a'}, {"B.CR3", 300, second + 2, 'b'}}, std::nullopt, 0},
        {"one size, one second", {{"A.CR3", 300, second, 'a'}, {"B.CR3", 300, second, 'b'}}, std::nullopt, 4},
        {"a second apart", {{"A.CR3", 300, second, 'a'}, {"B.CR3", 300, second + 1, 'b'}}, std::nullopt, 4},
        {"another card's copy of that size and time", {{"A.CR3", 300, second, 'a'}, {"B.CR3", 301, second, 'b'}},
         elsewhere, 2},
        {"another card's copy of that size, time not kept",
         {{"A.CR3", 300, second + 60, 'a'}, {"B.CR3", 301, second, 'b'}},
         [&] {
             LedgerEntry old = elsewhere;
             old.copyModifiedMsecs.reset();
             return old;
         }(),
         2},
    };
    for (const auto &c : cases) {
        Offloaded s(c.shots);
        if (c.other)
            s.entries.insert(c.other->sourceKey, *c.other);
        const auto reads = std::make_shared<std::atomic<int>>(0);
        EXPECT_EQ(s.confirm(reads)(), std::nullopt) << c.what;
        EXPECT_EQ(reads->load(), c.reads) << c.what;
    }
}
