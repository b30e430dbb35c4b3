#include "engine/StillReadyCheck.h"

#include "support/TestTree.h"

#include <QFile>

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
