#include "engine/StillReadyCheck.h"

#include "support/TestTree.h"

#include <QFile>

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
        const CardInventory before = inventory();
        for (const Clip &clip : before.newClips) {
            if (clip.relativePath == u"DCIM/C0001.MP4") {
                const QString key = clip.ledgerKey(volume.volumeIdentity());
                entries.insert(key, LedgerEntry{key, volume.name, clip.relativePath, copy, clip.size, {}, {}});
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
    EXPECT_TRUE(check());
}

TEST(StillReadyCheck, AnyChangeAfterTheConfirmationMakesItFalse)
{
    const std::pair<const char *, std::function<void(Scene &)>> changes[] = {
        {"a file added", [](Scene &s) { s.card.write(QStringLiteral("DCIM/C0003.MP4"), "new"); }},
        {"the short clip rewritten", [](Scene &s) { s.card.write(QStringLiteral("DCIM/C0002.MP4"), "longer now"); }},
        {"the copy gone", [](Scene &s) { QFile::remove(s.destination.path(QStringLiteral("C0001.MP4"))); }},
    };
    for (const auto &[what, change] : changes) {
        Scene s;
        const StillReadyCheck check = s.confirm();
        change(s);
        EXPECT_FALSE(check()) << what;
    }
}

TEST(StillReadyCheck, IgnoredFilesDoNotCount)
{
    Scene s;
    const StillReadyCheck check = s.confirm();
    s.card.write(QStringLiteral(".Trashes/501/x.MP4"), "junk");
    s.card.write(QStringLiteral("DCIM/._C0001.MP4"), "resource fork");
    EXPECT_TRUE(check());
}
