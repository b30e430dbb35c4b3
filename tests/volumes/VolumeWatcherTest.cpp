#include "volumes/VolumeWatcher.h"

#include "FakeMountSource.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

struct Inserted
{
    QString path;
    bool isNewMount;
    friend bool operator==(const Inserted &, const Inserted &) = default;
};

class VolumeWatcherTest : public ::testing::Test
{
protected:
    VolumeWatcherTest()
    {
        auto owned = std::make_unique<FakeMountSource>();
        source = owned.get();
        watcher = std::make_unique<VolumeWatcher>(std::move(owned));
        watcher->onCardInserted = [this](const CardVolume &card, bool isNewMount) {
            // The list already holds the card when the model hears of it.
            EXPECT_TRUE(watcher->cards().contains(card));
            inserted.append({card.url, isNewMount});
        };
        watcher->onCardRemoved = [this](const CardVolume &card) {
            EXPECT_FALSE(watcher->cards().contains(card));
            removed.append(card.url);
        };
        watcher->heldFoldersProvider = [this] {
            return destination ? QList<VolumeWatcher::HeldFolder>{{*destination, destinationUuid}}
                               : QList<VolumeWatcher::HeldFolder>();
        };
    }

    QStringList listedPaths() const
    {
        QStringList paths;
        for (const CardVolume &card : watcher->cards())
            paths.append(card.url);
        return paths;
    }

    LogCapture log;
    FakeMountSource *source = nullptr;
    std::unique_ptr<VolumeWatcher> watcher;
    std::optional<QString> destination;
    QString destinationUuid; // of the drive that holds the destination; empty when unknown
    QList<Inserted> inserted;
    QStringList removed;
};

VolumeFacts internalDisk()
{
    VolumeFacts facts;
    facts.name = QStringLiteral("Data");
    facts.isRemovable = false;
    facts.isEjectable = false;
    facts.isInternal = true;
    return facts;
}

} // namespace

TEST_F(VolumeWatcherTest, StartListsEligibleVolumesOnceAndSilently)
{
    source->listing = {QStringLiteral("/media/u/B"), QStringLiteral("/media/u/DATA"), QStringLiteral("/mnt/C"),
                       QStringLiteral("/run/media/u/A")};
    source->volumeFacts.insert(QStringLiteral("/media/u/B"), FakeMountSource::card(QStringLiteral("B")));
    source->volumeFacts.insert(QStringLiteral("/media/u/DATA"), internalDisk());
    source->volumeFacts.insert(QStringLiteral("/mnt/C"), FakeMountSource::card(QStringLiteral("C")));
    source->volumeFacts.insert(QStringLiteral("/run/media/u/A"), FakeMountSource::card(QStringLiteral("A")));

    watcher->start();
    watcher->start();

    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(listedPaths(), (QStringList{QStringLiteral("/media/u/B"), QStringLiteral("/run/media/u/A")}));
    EXPECT_EQ(inserted, (QList<Inserted>{{QStringLiteral("/media/u/B"), false}, {QStringLiteral("/run/media/u/A"), false}}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(VolumeWatcherTest, NewMountsAreJudgedByTheRule)
{
    watcher->start();
    QSignalSpy changes(watcher.get(), &VolumeWatcher::cardsChanged);

    VolumeFacts root = FakeMountSource::card(QStringLiteral("root"));
    root.isRootFileSystem = true;
    VolumeFacts ejectableOnly = internalDisk();
    ejectableOnly.isEjectable = true;
    VolumeFacts unknown; // every fact missing

    source->mount(QStringLiteral("/media/u/DATA"), internalDisk());
    source->mount(QStringLiteral("/mnt/CARD"), FakeMountSource::card(QStringLiteral("CARD")));
    source->mount(QStringLiteral("/media/u/ROOT"), root);
    source->mount(QStringLiteral("/media/u/UNKNOWN"), unknown);
    Q_EMIT source->mounted(QStringLiteral("/media/u/GONE")); // its facts cannot be read
    source->mount(QStringLiteral("/media/u/EJECT"), ejectableOnly);
    source->mount(QStringLiteral("/media/u/Untitled 1"), FakeMountSource::card(QString()));
    source->mount(QStringLiteral("/media/u/EOS"), FakeMountSource::card(QStringLiteral("EOS_DIGITAL"), QStringLiteral("1A2B-3C4D")));

    ASSERT_EQ(watcher->cards().size(), 3);
    EXPECT_EQ(changes.count(), 3);
    const CardVolume unnamed = watcher->cards()[1];
    EXPECT_EQ(unnamed.name, QStringLiteral("Untitled 1"));
    EXPECT_FALSE(unnamed.uuid.has_value());
    EXPECT_EQ(unnamed.volumeIdentity(), QStringLiteral("Untitled 1"));
    const CardVolume eos = watcher->cards()[2];
    EXPECT_EQ(eos.name, QStringLiteral("EOS_DIGITAL"));
    EXPECT_EQ(eos.uuid, QStringLiteral("1A2B-3C4D"));
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_TRUE(inserted[0].isNewMount);

    const QStringList expected{
        QStringLiteral("Mounted: /media/u/DATA"),       QStringLiteral("Not a card or drive: /media/u/DATA"),
        QStringLiteral("Mounted: /mnt/CARD"),           QStringLiteral("Not a card or drive: /mnt/CARD"),
        QStringLiteral("Mounted: /media/u/ROOT"),       QStringLiteral("Not a card or drive: /media/u/ROOT"),
        QStringLiteral("Mounted: /media/u/UNKNOWN"),    QStringLiteral("Not a card or drive: /media/u/UNKNOWN"),
        QStringLiteral("Mounted: /media/u/GONE"),       QStringLiteral("Not a card or drive: /media/u/GONE"),
        QStringLiteral("Mounted: /media/u/EJECT"),      QStringLiteral("Mounted: /media/u/Untitled 1"),
        QStringLiteral("Mounted: /media/u/EOS"),
    };
    EXPECT_EQ(log.lines(), expected);
}

// The drive that holds the destination, told by its UUID when the destination's is known, else by the path: a drive
// of the destination's label mounted where the destination's drive was is a card, the destination's own drive mounted
// under another mount point is not.
TEST_F(VolumeWatcherTest, AVolumeHoldingTheDestinationIsNoCard)
{
    watcher->start();
    struct Case
    {
        const char *destination;
        const char *destinationUuid;
        const char *volumeUuid;
        bool listed;
    };
    const Case cases[] = {
        {"/media/u/CARD/Footage", "", "", false},
        {"/media/u/CARD", "", "", false},
        {"/media/u/CARD/", "", "", false},
        {"/media/u/CARD2/Footage", "", "", true},
        {"/home/u/Footage", "", "", true},
        {"/media/u/CARD/Footage", "", "AAAA-0001", false},
        {"/media/u/CARD/Footage", "AAAA-0001", "", false},
        {"/media/u/CARD/Footage", "AAAA-0001", "BBBB-0002", true},
        {"/media/u/CARD1/Footage", "AAAA-0001", "AAAA-0001", false},
        {"/home/u/Footage", "aaaa-0001", "AAAA-0001", false},
    };
    for (const Case &c : cases) {
        destination = QString::fromUtf8(c.destination);
        destinationUuid = QString::fromUtf8(c.destinationUuid);
        const QString volumeUuid = QString::fromUtf8(c.volumeUuid);
        source->mount(QStringLiteral("/media/u/CARD"),
                      FakeMountSource::card(QStringLiteral("CARD"),
                                            volumeUuid.isEmpty() ? std::nullopt : std::optional(volumeUuid)));
        EXPECT_EQ(!watcher->cards().isEmpty(), c.listed)
            << c.destination << " on " << c.destinationUuid << ", the drive " << c.volumeUuid;
        source->unmount(QStringLiteral("/media/u/CARD"));
    }
}

TEST_F(VolumeWatcherTest, RepeatedMountsAndUnmountsByPath)
{
    watcher->start();
    const QString path = QStringLiteral("/media/u/CARD");
    source->mount(path, FakeMountSource::card(QStringLiteral("CARD")));
    log.clear();

    Q_EMIT source->mounted(path);
    EXPECT_EQ(watcher->cards().size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Mounted: /media/u/CARD"), QStringLiteral("Already listed: /media/u/CARD")}));

    source->unmount(QStringLiteral("/media/u/OTHER"));
    EXPECT_EQ(watcher->cards().size(), 1);
    EXPECT_TRUE(removed.isEmpty());

    source->unmount(path);
    EXPECT_TRUE(watcher->cards().isEmpty());
    EXPECT_EQ(removed, QStringList{path});
}

TEST_F(VolumeWatcherTest, RefreshFollowsTheDestinationWithoutCallingTheModel)
{
    source->listing = {QStringLiteral("/media/u/A"), QStringLiteral("/media/u/B")};
    source->volumeFacts.insert(QStringLiteral("/media/u/A"), FakeMountSource::card(QStringLiteral("A")));
    source->volumeFacts.insert(QStringLiteral("/media/u/B"), FakeMountSource::card(QStringLiteral("B")));
    watcher->start();
    inserted.clear();

    destination = QStringLiteral("/media/u/A/Footage");
    watcher->refresh();
    EXPECT_EQ(listedPaths(), QStringList{QStringLiteral("/media/u/B")});

    // B is pulled without an unmount event reaching us: refresh keeps it.
    source->listing.removeAll(QStringLiteral("/media/u/B"));
    destination = QStringLiteral("/home/u/Footage");
    watcher->refresh();
    EXPECT_EQ(listedPaths(), (QStringList{QStringLiteral("/media/u/B"), QStringLiteral("/media/u/A")}));
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(removed.isEmpty());
}

// An erase holds its card still: unmounts it and mounts it again read-only, perhaps at another path, then gives it
// back or erases it. Meanwhile its row stays and nothing is told (no departure, no arrival, so no prompt); let go, the
// card is taken as it is then: the same card back says nothing, an erased one (another file system at its path) is a
// card removed and one added, and a card gone is removed. Cards not held come and go as ever.
TEST_F(VolumeWatcherTest, ACardHeldStillKeepsItsRowUntilItIsLetGo)
{
    const struct
    {
        const char *what;
        QString path;
        QString uuid;
        std::optional<QString> backWithUuid; // how it is mounted at its path when let go; none: not at all
        QStringList removed;
        QList<Inserted> inserted;
    } cases[] = {
        {"given back", QStringLiteral("/media/u/BACK"), QStringLiteral("1111-1111"), QStringLiteral("1111-1111"), {},
         {}},
        {"erased", QStringLiteral("/media/u/ERASED"), QStringLiteral("2222-2222"), QStringLiteral("2222-0000"),
         {QStringLiteral("/media/u/ERASED")}, {{QStringLiteral("/media/u/ERASED"), true}}},
        {"pulled", QStringLiteral("/media/u/PULLED"), QStringLiteral("3333-3333"), std::nullopt,
         {QStringLiteral("/media/u/PULLED")}, {}},
    };
    watcher->start();
    for (const auto &c : cases) {
        const QString &uuid = c.uuid;
        source->mount(c.path, FakeMountSource::card(QStringLiteral("CARD"), uuid));
        inserted.clear();
        removed.clear();
        QSignalSpy changed(watcher.get(), &VolumeWatcher::cardsChanged);
        watcher->hold(c.path);
        source->unmount(c.path);
        // Held read-only where UDisks2 put it: at its path, and once at another.
        source->mount(c.path, FakeMountSource::card(QStringLiteral("CARD"), uuid));
        source->unmount(c.path);
        source->mount(c.path + QStringLiteral("1"), FakeMountSource::card(QStringLiteral("CARD"), uuid));
        source->unmount(c.path + QStringLiteral("1"));
        // A card that is not held arrives meanwhile, and leaves.
        source->mount(QStringLiteral("/media/u/OTHER"), FakeMountSource::card(QStringLiteral("OTHER")));
        source->unmount(QStringLiteral("/media/u/OTHER"));
        EXPECT_EQ(removed, QStringList{QStringLiteral("/media/u/OTHER")}) << c.what;
        EXPECT_EQ(inserted, (QList<Inserted>{{QStringLiteral("/media/u/OTHER"), true}})) << c.what;
        EXPECT_EQ(listedPaths(), QStringList{c.path}) << c.what << ": the held card's row went";
        EXPECT_EQ(changed.size(), 2) << c.what << ": only the other card's coming and going";
        inserted.clear();
        removed.clear();
        if (c.backWithUuid)
            source->mount(c.path, FakeMountSource::card(QStringLiteral("CARD"), *c.backWithUuid));
        watcher->letGo(c.path);
        EXPECT_EQ(removed, c.removed) << c.what;
        EXPECT_EQ(inserted, c.inserted) << c.what;
        EXPECT_EQ(listedPaths(), c.backWithUuid ? QStringList{c.path} : QStringList()) << c.what;
        if (c.backWithUuid)
            source->unmount(c.path);
        EXPECT_TRUE(watcher->cards().isEmpty()) << c.what << ": let go, its leaving is told again";
    }
}

// Cameras give every card one label, and UDisks2 mounts each at the first free place of that name. The held card is
// given back at "TWIN1" because the other card left "TWIN1" and came back at "TWIN", its own place, meanwhile: it is
// the same card (its device and UUID), so its row stays, at its new mount point, and neither leaves nor arrives. The
// other card's leaving and arriving are told, its arrival once the held card's row has left "TWIN". A card of another
// device that carries the held card's UUID (a copy of its image) is a card of its own.
TEST_F(VolumeWatcherTest, AHeldCardBackAtAnotherMountPointKeepsItsRowWhileAnotherOfItsLabelComesAndGoes)
{
    const QString twin = QStringLiteral("/media/u/TWIN");
    const QString twin1 = QStringLiteral("/media/u/TWIN1");
    const QString clone = QStringLiteral("/media/u/TWIN2");
    const VolumeFacts held =
        FakeMountSource::card(QStringLiteral("TWIN"), QStringLiteral("AAAA-0001"), QStringLiteral("8:17"));
    const VolumeFacts other =
        FakeMountSource::card(QStringLiteral("TWIN"), QStringLiteral("BBBB-0002"), QStringLiteral("8:33"));
    const VolumeFacts copy =
        FakeMountSource::card(QStringLiteral("TWIN"), QStringLiteral("AAAA-0001"), QStringLiteral("8:49"));
    source->mount(twin, held);
    source->mount(twin1, other);
    watcher->start();
    QList<std::pair<QString, QString>> moved;
    watcher->onCardMoved = [&](const CardVolume &from, const CardVolume &to) {
        EXPECT_TRUE(watcher->cards().contains(to)) << "the row follows the card before anyone hears of it";
        EXPECT_TRUE(inserted.isEmpty() && removed.isEmpty()) << "the card moved before anything else was told";
        moved.append({from.url, to.url});
    };
    inserted.clear();

    watcher->hold(twin);
    source->unmount(twin);
    source->mount(twin, held); // read-only, for the check
    source->unmount(twin);     // given back: unmounted, ...
    source->unmount(twin1);    // ... the other card leaves, ...
    source->mount(twin, other); // ... comes back at the free place, ...
    source->mount(twin1, held); // ... and the held card is mounted at the next one.
    source->mount(clone, copy);
    EXPECT_EQ(removed.join(u' ').toStdString(), twin1.toStdString()) << "the other card's leaving is told as it leaves";
    EXPECT_EQ(inserted, (QList<Inserted>{{clone, true}})) << "only the copy of another device arrived";
    EXPECT_EQ(listedPaths().join(u' ').toStdString(), "/media/u/TWIN /media/u/TWIN2")
        << "the held card's row stays as it was";
    removed.clear();
    inserted.clear();

    const std::optional<CardVolume> back = watcher->letGo(twin);
    EXPECT_EQ(back, std::optional(CardVolume{twin1, QStringLiteral("TWIN"), QStringLiteral("AAAA-0001")}));
    EXPECT_EQ(moved, (QList<std::pair<QString, QString>>{{twin, twin1}}));
    EXPECT_EQ(removed.join(u' ').toStdString(), "") << "the held card was told as gone";
    EXPECT_EQ(inserted, (QList<Inserted>{{twin, true}})) << "only the other card arrives";
    EXPECT_EQ(listedPaths().join(u' ').toStdString(), "/media/u/TWIN1 /media/u/TWIN2 /media/u/TWIN")
        << "the held card keeps its row, at its new place";

    // Let go, it leaves and comes back as any card.
    removed.clear();
    source->unmount(twin1);
    EXPECT_EQ(removed, QStringList{twin1});
}
