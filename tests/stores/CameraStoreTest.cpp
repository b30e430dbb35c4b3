/*
 * Drives CameraStore through its public calls and checks three things: the list in memory, the
 * text of lastError, and the bytes on disk. A test gives the store either a path inside a
 * StoreFolder or std::nullopt, which makes a store that lives in memory alone. Where a saved file
 * matters, it has to be written before the store is built, because the constructor does the
 * reading. Whether a change was saved is measured by running it inside writesFile, and what was
 * saved is checked by opening further stores on the same path.
 */
#include "stores/CameraStore.h"
#include "stores/StoreJson.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

// Both ids are in lower case, while the store writes UUIDs in upper case, so the readable files
// below also show that loading accepts lower case.
const QString idA = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString idB = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

// Splices rest between the camera array and the closing brace, so rest must be empty or begin with
// a comma: `,"perCard":{}` gives a complete object, and an empty rest gives one without perCard.
// The second camera carries an extra key "x", so a readable case also shows that an unknown key
// does not make the file unreadable.
QByteArray fileWith(const QString &rest)
{
    // The ids are filled in before rest is appended. Placeholders inside rest are therefore not
    // replaced here; the caller has to fill them first.
    return (QStringLiteral(R"({"cameras":[{"id":"%1","name":"A","code":"a"},{"id":"%2","name":"B","code":"b","x":1}])")
                .arg(idA, idB)
            + rest + u'}')
        .toUtf8();
}

} // namespace

TEST(CameraStore, LoadsStrictlyOrKeepsItsStartingValues)
{
    // An unreadable row expects 0 cameras because the store is built without a starting list. One
    // bad or incomplete camera is enough to refuse the whole file, while a missing or null
    // lastCameraID is accepted as "none"; perCard has to be there, even if empty.
    struct Case { const char *name; QByteArray bytes; bool readable; int cameras; bool hasLast; };
    const Case cases[] = {
        {"complete", fileWith(QStringLiteral(R"(,"lastCameraID":"%1","perCard":{"CARD":"%2"})").arg(idB, idA)), true,
         2, true},
        {"no last camera", fileWith(QStringLiteral(R"(,"perCard":{})")), true, 2, false},
        {"null last camera", fileWith(QStringLiteral(R"(,"lastCameraID":null,"perCard":{})")), true, 2, false},
        {"no perCard", fileWith(QString()), false, 0, false},
        {"no cameras", QByteArray(R"({"perCard":{}})"), false, 0, false},
        {"id not a UUID", QByteArray(R"({"cameras":[{"id":"x","name":"A","code":""}],"perCard":{}})"), false, 0, false},
        {"code missing", QByteArray(R"({"cameras":[{"id":"11111111-2222-3333-4444-555555555555","name":"A"}],"perCard":{}})"),
         false, 0, false},
        {"not JSON", QByteArray("{\"cameras\": ["), false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        const QString path = folder.path(QStringLiteral("cameras.json"));
        StoreFolder::writeBytes(path, c.bytes);
        CameraStore store(path);
        EXPECT_EQ(store.cameras().size(), c.cameras);
        EXPECT_EQ(store.lastCameraID().has_value(), c.hasLast);
        // Compares two Booleans, so it works both ways: an unreadable file must give this message,
        // and a readable one must not.
        EXPECT_EQ(store.lastError().startsWith(QStringLiteral("Couldn’t read the camera list: ")), !c.readable)
            << store.lastError().toStdString();
        EXPECT_EQ(StoreFolder::readBytes(path), c.bytes) << "reading never touches the file";
    }
}

TEST(CameraStore, MissingFileOrNoFileLocation)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("sub/cameras.json"));
    const Camera initial{QUuid::createUuid(), QStringLiteral("Initial"), QString()};
    // A missing file is not an error: the starting list passed to the constructor stays in place.
    // Building the store must not create the "sub" folder either; that waits until there is
    // something to save.
    CameraStore store(path, {initial});
    EXPECT_EQ(store.cameras(), QList<Camera>{initial});
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("sub"))));

    // Without a file location, adding, remembering and removing still work on the list in memory,
    // and the lack of a place to save is not reported as an error.
    CameraStore memory(std::nullopt);
    const Camera a = memory.add(QStringLiteral("A"), QStringLiteral("a"));
    memory.remember(a.id, QStringLiteral("CARD"));
    memory.remove({a.id});
    EXPECT_TRUE(memory.cameras().isEmpty());
    EXPECT_TRUE(memory.lastError().isEmpty());
}

TEST(CameraStore, SuggestsTheCardsCameraThenTheLastOne)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("cameras.json"));
    // The last camera names a camera that is gone; the card remembers one that exists.
    StoreFolder::writeBytes(
        path, fileWith(QStringLiteral(R"(,"lastCameraID":"%1","perCard":{"CARD":"%2","OLD":"%1"})")
                           .arg(QStringLiteral("99999999-2222-3333-4444-555555555555"), idA)));
    // The stale lastCameraID does not make the file unreadable. It is passed over when a camera is
    // suggested: CARD leads to idA, which exists, while OLD names the missing camera and then
    // falls back on the last camera, which is missing too, so nothing is suggested.
    CameraStore store(path);
    ASSERT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("CARD")), QUuid::fromString(idA));
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("OLD")), std::nullopt);
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("card")), std::nullopt) << "card keys keep their case";

    const QUuid b = QUuid::fromString(idB);
    // remember sets two things at once, the card's camera and the last camera. That is why the
    // unknown card NEW gets b afterwards, although it got no entry of its own.
    EXPECT_TRUE(writesFile(path, [&] { store.remember(b, QStringLiteral("OTHER")); }));
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("NEW")), b) << "a new card gets the last camera";
    EXPECT_FALSE(writesFile(path, [&] { store.remember(b, QStringLiteral("OTHER")); })) << "nothing changed";
    // The last camera is already b here, but the card is new, and a change to either of the two is
    // enough for a save.
    EXPECT_TRUE(writesFile(path, [&] { store.remember(b, QStringLiteral("SECOND")); }));
    // Neither no camera nor an id that is not in the list may overwrite what is remembered, so
    // SECOND still leads to b and the last camera stays b.
    EXPECT_FALSE(writesFile(path, [&] { store.remember(std::nullopt, QStringLiteral("SECOND")); }));
    EXPECT_FALSE(writesFile(path, [&] { store.remember(QUuid::createUuid(), QStringLiteral("SECOND")); }));
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("SECOND")), b);
    EXPECT_EQ(store.lastCameraID(), b);
}

TEST(CameraStore, NamesAreMadeUniqueOnlyWhenAdded)
{
    CameraStore store(std::nullopt);
    // Names are compared without regard to case, but the name is kept as typed and gets the first
    // free number from 2 on. "Fx3" finds both "FX3" and "fx3 2" taken and becomes "Fx3 3". The
    // number is added to the whole name, not counted up within it, so "FX3 2" becomes "FX3 2 2".
    EXPECT_EQ(store.add(QStringLiteral("FX3"), QString()).name, QStringLiteral("FX3"));
    EXPECT_EQ(store.add(QStringLiteral("fx3"), QString()).name, QStringLiteral("fx3 2"));
    EXPECT_EQ(store.add(QStringLiteral("Fx3"), QString()).name, QStringLiteral("Fx3 3"));
    EXPECT_EQ(store.add(QStringLiteral("FX3 2"), QString()).name, QStringLiteral("FX3 2 2"));
    // An empty name is handled like any other: the first is accepted, and the second gets the
    // space and number, which leaves " 2".
    EXPECT_EQ(store.add(QString(), QString()).name, QString());
    EXPECT_EQ(store.add(QString(), QString()).name, QStringLiteral(" 2"));
    // "ß" equals "ss" under Unicode case folding, though not after plain lower-casing, so this
    // pair fails if the comparison is changed to toLower.
    EXPECT_EQ(store.add(QStringLiteral("STRASSE"), QString()).name, QStringLiteral("STRASSE"));
    EXPECT_EQ(store.add(QStringLiteral("Straße"), QString()).name, QStringLiteral("Straße 2"));

    // The first camera is "FX3" and takes the name the second one already holds. Code that looks a
    // camera up must therefore use its id, as names can repeat.
    const QUuid first = store.cameras().first().id;
    store.rename(first, QStringLiteral("fx3 2"));
    EXPECT_EQ(store.camera(first)->name, QStringLiteral("fx3 2")) << "renaming accepts a taken name";
}

TEST(CameraStore, WritesOnlyWhenSomethingChanged)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("cameras.json"));
    CameraStore store(path);
    // Filled inside the first lambda, because the steps after it need the id that add generated.
    Camera a;
    EXPECT_TRUE(writesFile(path, [&] { a = store.add(QStringLiteral("A"), QStringLiteral("a")); }));
    // Setting a name or code to the value it already has, or renaming an id that is not in the
    // list, must leave the file alone.
    EXPECT_FALSE(writesFile(path, [&] { store.rename(a.id, QStringLiteral("A")); }));
    EXPECT_FALSE(writesFile(path, [&] { store.setCode(a.id, QStringLiteral("a")); }));
    EXPECT_FALSE(writesFile(path, [&] { store.rename(QUuid::createUuid(), QStringLiteral("X")); }));
    EXPECT_TRUE(writesFile(path, [&] { store.setCode(a.id, QStringLiteral("A7S")); }));
    EXPECT_TRUE(writesFile(path, [&] { store.move({}, 0); })) << "a move always writes";
    // An empty set returns without saving, whereas a set with an unknown id saves even though no
    // camera is removed; the count of 1 at the end confirms that the list is intact.
    EXPECT_FALSE(writesFile(path, [&] { store.remove({}); }));
    EXPECT_TRUE(writesFile(path, [&] { store.remove({QUuid::createUuid()}); }));
    EXPECT_EQ(store.cameras().size(), 1);
}

TEST(CameraStore, DeletingClearsEveryMemoryOfTheCamera)
{
    CameraStore store(std::nullopt);
    const Camera a = store.add(QStringLiteral("A"), QString());
    const Camera b = store.add(QStringLiteral("B"), QString());
    // The order matters: a is remembered after b and so is the last camera when it is deleted. If
    // b came last, CARD-A1 would fall back on b and the test could not tell that its entry was
    // cleared.
    store.remember(b.id, QStringLiteral("CARD-B"));
    store.remember(a.id, QStringLiteral("CARD-A1"));
    store.remember(a.id, QStringLiteral("CARD-A2"));
    store.remove({a.id});
    EXPECT_EQ(store.lastCameraID(), std::nullopt);
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("CARD-A1")), std::nullopt);
    EXPECT_EQ(store.suggestedCamera(QStringLiteral("CARD-B")), b.id);
}

TEST(CameraStore, DuplicatedIdsActOnTheFirstAndDeleteAll)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("cameras.json"));
    StoreFolder::writeBytes(path, QStringLiteral(R"({"cameras":[{"id":"%1","name":"One","code":""},
        {"id":"%1","name":"Two","code":""},{"id":"%2","name":"B","code":""}],"perCard":{}})")
                                      .arg(idA, idB)
                                      .toUtf8());
    // Repeated ids are loaded as they stand, neither merged nor refused. Looking up and renaming
    // stop at the first match, so "Two" keeps its name, but remove takes out both and leaves B
    // alone.
    CameraStore store(path);
    const QUuid a = QUuid::fromString(idA);
    EXPECT_EQ(store.camera(a)->name, QStringLiteral("One"));
    store.rename(a, QStringLiteral("First"));
    EXPECT_EQ(store.cameras().at(0).name, QStringLiteral("First"));
    EXPECT_EQ(store.cameras().at(1).name, QStringLiteral("Two"));
    store.remove({a});
    ASSERT_EQ(store.cameras().size(), 1);
    EXPECT_EQ(store.cameras().first().name, QStringLiteral("B"));
}

TEST(CameraStore, MovesAsAListViewReportsADragAndIgnoresPositionsOutside)
{
    // The target is a position in the list as it was before the move. For {0, 2} to 1, A and C are
    // lifted out, one of them from before position 1, so they go in at 1 - 1 = 0 and give "ACB".
    // Positions outside the list are dropped from the set, as 7 and -1 are, and a target past the
    // end, such as 99, means the end.
    struct Case { std::set<qsizetype> from; qsizetype to; QString order; };
    const Case cases[] = {
        {{0}, 3, QStringLiteral("BCA")},
        {{2}, 0, QStringLiteral("CAB")},
        {{}, 1, QStringLiteral("ABC")},
        {{0, 2}, 1, QStringLiteral("ACB")},
        {{1, 7, -1}, 0, QStringLiteral("BAC")},
        {{0}, 99, QStringLiteral("BCA")},
        {{9}, 0, QStringLiteral("ABC")},
    };
    for (const Case &c : cases) {
        CameraStore store(std::nullopt);
        for (const char *name : {"A", "B", "C"})
            store.add(QString::fromLatin1(name), QString());
        store.move(c.from, c.to);
        QString order;
        for (const Camera &camera : store.cameras())
            order += camera.name;
        EXPECT_EQ(order, c.order) << c.to;
    }
}

TEST(CameraStore, WritesSortedPrettyJsonThatReadsBack)
{
    StoreFolder folder;
    // The subfolder does not exist yet, so the first save has to create it.
    const QString path = folder.path(QStringLiteral("Orvel/cameras.json"));
    QUuid a;
    {
        CameraStore store(path);
        a = store.add(QStringLiteral("A/1"), QStringLiteral("α")).id;
        store.add(QStringLiteral("B"), QString());
    }
    const QByteArray bytes = StoreFolder::readBytes(path);
    // Four spaces are the indentation of QJsonDocument's indented form. The next checks pin the
    // rest of the format: no lastCameraID key while no camera has been remembered, and keys in
    // alphabetical order.
    EXPECT_TRUE(bytes.contains("\n    \"cameras\": [")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("lastCameraID"));
    EXPECT_LT(bytes.indexOf("\"code\""), bytes.indexOf("\"id\""));
    EXPECT_LT(bytes.indexOf("\"id\""), bytes.indexOf("\"name\""));
    EXPECT_TRUE(bytes.contains(StoreJson::uuidText(a).toUtf8()));
    EXPECT_FALSE(bytes.contains(a.toString(QUuid::WithoutBraces).toUtf8())) << "UUIDs in upper case";

    // One store changes the saved file and another reads the result, so the comparison covers a
    // full round from file to memory and back, including the card entry.
    CameraStore again(path);
    again.remember(a, QStringLiteral("CARD"));
    CameraStore third(path);
    EXPECT_TRUE(third.lastError().isEmpty());
    EXPECT_EQ(third.cameras(), again.cameras());
    EXPECT_EQ(third.lastCameraID(), a);
    EXPECT_EQ(third.suggestedCamera(QStringLiteral("CARD")), a);
}

TEST(CameraStore, AnUnreadableFileIsSetAsideBeforeItIsReplaced)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("cameras.json"));
    // Cut off in the middle of an object, so it cannot be parsed, yet it still holds a name the
    // user may want back.
    const QByteArray damaged = "{\"cameras\": [ {\"name\": \"My only camera\"";
    StoreFolder::writeBytes(path, damaged);
    CameraStore store(path);
    ASSERT_FALSE(store.lastError().isEmpty());
    // The first save after a failed read moves the old file aside with its bytes unchanged, writes
    // the new one, and clears the read error. The second add must not make another copy.
    store.add(QStringLiteral("New"), QString());
    EXPECT_TRUE(store.lastError().isEmpty());
    const QStringList copies = StoreFolder::setAsideCopies(path);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(StoreFolder::readBytes(folder.path(copies.first())), damaged);
    store.add(QStringLiteral("Another"), QString());
    EXPECT_EQ(StoreFolder::setAsideCopies(path).size(), 1) << "set aside once";
}

TEST(CameraStore, AFailedSaveIsReportedAndALaterOneClearsIt)
{
    StoreFolder folder;
    // The path is blocked/cameras.json, where "blocked" is a plain file in the place of a folder,
    // so the store can neither create the folder nor save.
    CameraStore store(folder.blockedPath(QStringLiteral("cameras.json")));
    QSignalSpy errors(&store, &CameraStore::lastErrorChanged);
    store.add(QStringLiteral("A"), QString());
    EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Couldn’t save the camera list: ")));
    EXPECT_EQ(store.cameras().size(), 1) << "the change stays in memory";
    EXPECT_EQ(errors.count(), 1);

    // Taking the obstacle away lets the next save create the folder.
    QFile::remove(folder.path(QStringLiteral("blocked")));
    store.add(QStringLiteral("B"), QString());
    EXPECT_TRUE(store.lastError().isEmpty());
    store.add(QStringLiteral("C"), QString());
    EXPECT_EQ(errors.count(), 2) << "the error was cleared once; the saves after leave it as it was";
    // The file holds A as well, whose own save failed: a save writes the whole list, so a later
    // one makes up for it.
    EXPECT_EQ(StoreFolder::readObject(folder.path(QStringLiteral("blocked/cameras.json")))
                  .value(QStringLiteral("cameras"))
                  .toArray()
                  .size(),
              3);
}
