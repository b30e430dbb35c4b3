/*
 * Makes saves fail in several ways and checks that the old file survives, that the error says why,
 * and that no stray files remain. The first two tests run over every entry of stores(), which
 * hides the differences between the stores behind one function that makes a change and returns the
 * error. Each saves once under good conditions, brings on the failure, and compares the file with
 * the bytes of that first save. The later tests open stores directly, to check an exact message,
 * the copy set aside, and the signals sent.
 */
#include "stores/CameraStore.h"
#include "stores/DefaultsStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"

#include "StoreTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/SmallTmpfs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QUuid>

#include <functional>

namespace {

// A store saving one change after another into `path`: `change(i)` makes the i-th change and returns the store's
// last error; `prefix` is how each of its save messages begins.
struct StoreUnderTest
{
    const char *name;
    // Empty for the defaults store, where the check of the beginning then always passes and only
    // the reason at the end of the message is tested.
    QString prefix;
    // The function returned owns the store, so the store lives as long as the test holds on to
    // `change`.
    std::function<std::function<QString(int)>(const QString &path)> open;
};

// A long text, so that each change makes the file grow past a small limit.
QString filler(int i)
{
    // The number in front keeps the texts apart, so the stores do not see the same entry twice.
    return QString::number(i) + QString(3000, u'x');
}

const std::vector<StoreUnderTest> &stores()
{
    static const std::vector<StoreUnderTest> all{
        {"cameras", QStringLiteral("Couldn’t save the camera list: "),
         [](const QString &path) {
             auto store = std::make_shared<CameraStore>(path);
             // The store is held by a shared pointer because std::function needs something it can
             // copy.
             return [store](int i) {
                 store->add(filler(i), QString());
                 return store->lastError();
             };
         }},
        {"presets", QStringLiteral("Couldn’t save your presets: "),
         [](const QString &path) {
             auto store = std::make_shared<PresetStore>(path);
             return [store](int i) {
                 OffloadPreset preset;
                 preset.id = QUuid::createUuid();
                 preset.name = filler(i);
                 preset.fileRules = FileRules::standard();
                 store->add(preset);
                 return store->lastError();
             };
         }},
        {"destinations", QStringLiteral("Couldn’t save your favorite destinations: "),
         [](const QString &path) {
             auto store = std::make_shared<DestinationStore>(path);
             return [store](int i) {
                 store->add(QStringLiteral("/media/") + filler(i));
                 return store->lastError();
             };
         }},
        {"defaults", QString(),
         [](const QString &path) {
             auto store = std::make_shared<DefaultsStore>(path);
             return [store](int i) {
                 store->setString(QString::number(i), filler(i));
                 // Has the setting written now, so that lastError tells of this very change.
                 store->flush();
                 return store->lastError();
             };
         }},
    };
    return all;
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are included so that a temporary file left by a failed save cannot
    // go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(StoreSaving, ASaveBeyondTheFileSizeLimitIsReportedAndTheOldFileKept)
{
    for (const StoreUnderTest &store : stores()) {
        SCOPED_TRACE(store.name);
        StoreFolder folder;
        const QString path = folder.path(QStringLiteral("store.json"));
        const auto change = store.open(path);
        ASSERT_EQ(change(1), QString());
        const QByteArray saved = StoreFolder::readBytes(path);
        ASSERT_FALSE(saved.isEmpty());

        QString error;
        {
            // The limit leaves 100 bytes of room, while the next change adds more than 3000. It
            // holds only inside this block, so the checks and the third change run without it.
            const FileSizeLimit limit(rlim_t(saved.size() + 100));
            error = change(2);
        }
        EXPECT_TRUE(error.startsWith(store.prefix)) << qPrintable(error);
        EXPECT_TRUE(error.endsWith(QStringLiteral("(File too large)."))) << qPrintable(error);
        EXPECT_EQ(StoreFolder::readBytes(path), saved) << "the old file is kept whole";
        EXPECT_EQ(entries(folder.root()), QStringList{QStringLiteral("store.json")});

        // The failed change was not lost: the store still holds it in memory, and the next good
        // save writes it together with the third. Hence growth by more than two fillers of 3000
        // characters.
        EXPECT_EQ(change(3), QString());
        EXPECT_GT(StoreFolder::readBytes(path).size(), saved.size() + 2 * 3000) << "the next save carries both changes";
    }
}

TEST(StoreSaving, ASaveOntoAFullDiskIsReportedAndTheOldFileKept)
{
    for (const StoreUnderTest &store : stores()) {
        SCOPED_TRACE(store.name);
        SmallTmpfs disk(256 * 1024);
        ORVEL_REQUIRE_TMPFS(disk);
        // A folder of its own for the store, so that the listing at the end shows only what saving
        // left there.
        const QString path = disk.path(QStringLiteral("Orvel/store.json"));
        const auto change = store.open(path);
        ASSERT_EQ(change(1), QString());
        const QByteArray saved = StoreFolder::readBytes(path);

        // Filled only after the first save, which needs room for the folder and the file. The
        // second change then finds no space, and the file from the first must stay whole.
        disk.fill();
        const QString error = change(2);
        EXPECT_TRUE(error.startsWith(store.prefix)) << qPrintable(error);
        EXPECT_TRUE(error.endsWith(QStringLiteral("(No space left on device)."))) << qPrintable(error);
        EXPECT_EQ(StoreFolder::readBytes(path), saved) << "the old file is kept whole";
        EXPECT_EQ(entries(disk.path(QStringLiteral("Orvel"))), QStringList{QStringLiteral("store.json")});
    }
}

TEST(StoreSaving, AFolderThatCannotBeCreatedSaysWhy)
{
    StoreFolder folder;
    // The path runs through "blocked", which is not a folder, so the store cannot create the
    // parent it needs. The message names that parent, not the file, and ends with the system's
    // reason.
    CameraStore store(folder.blockedPath(QStringLiteral("cameras.json")));
    store.add(QStringLiteral("A"), QString());
    EXPECT_EQ(store.lastError(), QStringLiteral("Couldn’t save the camera list: The folder “")
                                     + folder.path(QStringLiteral("blocked"))
                                     + QStringLiteral("” couldn’t be created (Not a directory)."));
}

TEST(StoreSaving, AnUnreadableSettingsFileIsSetAsideBeforeItIsReplaced)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("Orvel.conf"));
    // An INI file is not what the store reads. It opens all the same with readable() false, and it
    // still accepts changes.
    StoreFolder::writeBytes(path, "[General]\nkey=value\n");
    DefaultsStore store(path);
    EXPECT_FALSE(store.readable());
    store.setBool(QStringLiteral("flag"), true);
    store.flush();
    EXPECT_EQ(store.lastError(), QString());
    // The first save moves the new content into place only with the old bytes kept under a name
    // beginning with "Orvel.conf.unreadable-". The save itself then counts as good, so lastError
    // stays empty.
    const QStringList copies = QDir(folder.root()).entryList({QStringLiteral("Orvel.conf.unreadable-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(StoreFolder::readBytes(folder.path(copies.first())), QByteArray("[General]\nkey=value\n"));
    EXPECT_EQ(DefaultsStore(path).storedBool(QStringLiteral("flag")), true);
}

// What a store announces is a change of what it holds: a save that leaves the error as it was (empty after every good
// save, the same sentence after a second failure) says nothing about it, nor about the lists it did not touch.
TEST(StoreSaving, AStoreAnnouncesOnlyWhatChanged)
{
    struct Case
    {
        const char *name;
        // Opens the store at `path`, makes a change, and counts the announcements of its error and of the lists the
        // change left alone.
        std::function<std::pair<int, int>(const QString &path, int changes)> run;
    };
    const auto count = [](auto &store, auto errorSignal, auto untouchedSignal, const std::function<void(int)> &change,
                          int changes) {
        // The spies start once the store is open, so signals sent while loading are not counted.
        // The result is the number of error signals first, then those of the property that the
        // change should leave alone.
        QSignalSpy errors(&store, errorSignal);
        QSignalSpy untouched(&store, untouchedSignal);
        for (int i = 0; i < changes; ++i)
            change(i);
        return std::pair(int(errors.count()), int(untouched.count()));
    };
    const std::vector<Case> cases{
        {"cameras",
         [&](const QString &path, int changes) {
             CameraStore store(path);
             return count(store, &CameraStore::lastErrorChanged, &CameraStore::lastCameraIDChanged,
                          [&](int i) { store.add(QString::number(i), QString()); }, changes);
         }},
        {"presets",
         [&](const QString &path, int changes) {
             PresetStore store(path);
             // Adding a preset does not make it active, so activeIDChanged must stay silent; the
             // other two cases likewise watch an id that adding leaves alone.
             return count(store, &PresetStore::lastErrorChanged, &PresetStore::activeIDChanged,
                          [&](int i) {
                              OffloadPreset preset;
                              preset.id = QUuid::createUuid();
                              preset.name = QString::number(i);
                              preset.fileRules = FileRules::standard();
                              store.add(preset);
                          },
                          changes);
         }},
        {"destinations",
         [&](const QString &path, int changes) {
             DestinationStore store(path);
             return count(store, &DestinationStore::lastErrorChanged, &DestinationStore::lastUsedIDChanged,
                          [&](int i) { store.add(QStringLiteral("/media/") + QString::number(i)); }, changes);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        EXPECT_EQ(c.run(folder.path(QStringLiteral("store.json")), 3), std::pair(0, 0)) << "good saves";
        // The first failure turns the empty error into a sentence, which is one change. The second
        // and third failures give the same sentence again, so the count stays at 1.
        EXPECT_EQ(c.run(folder.blockedPath(QStringLiteral("store.json")), 3), std::pair(1, 0))
            << "the same failure three times is one change of the error";
    }
}
