/*
 * Fixes how a preset reads as text and as JSON, and how PresetStore names, orders, saves and loads
 * its list. The first tests work on single values; the later ones drive a store, either without a
 * path, where only the list matters, or on a file in a temporary folder. Tests of the file close
 * one store and open another on the same path, so what they compare has gone through the disk.
 * Stores may change the name they are given, which is why the preset returned by add is the one to
 * keep.
 */
#include "stores/PresetStore.h"
#include "stores/StoreJson.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

// Each call draws a new id, so two presets made with the same name are still two presets to the
// store. Fields not set here keep the defaults of OffloadPreset.
OffloadPreset makePreset(const QString &name)
{
    OffloadPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = name;
    preset.folderTemplate = QStringLiteral("{date}/{project}");
    preset.fileTemplate = QStringLiteral("{date}_{project}_{seq}");
    preset.fileRules = FileRules::standard();
    return preset;
}

// Keeps the order of the store, so one comparison checks names and positions together.
QStringList names(const PresetStore &store)
{
    QStringList result;
    for (const OffloadPreset &preset : store.presets())
        result.append(preset.name);
    return result;
}

} // namespace

TEST(OffloadPreset, Summaries)
{
    struct Case { QString folder; bool quick, skip; qint64 seconds; QString summary; };
    // Quick dump drops the project level: "{date}/{project}" shortens to "Date", and "{project}"
    // alone leaves "No folders". The seconds show only where short clips are skipped, so the 5 of
    // the second case does not appear.
    const Case cases[] = {
        {QStringLiteral("{date}/{project}"), false, true, 5, QStringLiteral("Date / Project · Skips < 5 s")},
        {QString(), false, false, 5, QStringLiteral("No folders · Keeps short clips")},
        {QStringLiteral("{date}/{project}"), true, true, 12, QStringLiteral("Date · Quick dump · Skips < 12 s")},
        {QStringLiteral("{project}"), true, false, 5, QStringLiteral("No folders · Quick dump · Keeps short clips")},
    };
    for (const Case &c : cases) {
        OffloadPreset preset = makePreset(QStringLiteral("P"));
        preset.folderTemplate = c.folder;
        preset.quickDump = c.quick;
        preset.skipShortClips = c.skip;
        preset.shortClipSeconds = c.seconds;
        EXPECT_EQ(preset.summary(), c.summary);
    }
}

TEST(OffloadPreset, DescribesTemplateLevels)
{
    struct Case { QString in, out; };
    // A known name is found in any case and loses what follows its colon, as "{date:yyyy}" gives
    // "Date"; "{shoot}" reads as "Project". An unknown name keeps its whole text, so "{x:y}" gives
    // "x:y", and a brace without its partner stays as it is.
    const Case levels[] = {
        {QStringLiteral("{date}_{camera}"), QStringLiteral("Date_Camera")}, {QStringLiteral("{DATE}"), QStringLiteral("Date")},
        {QStringLiteral("{date:yyyy}"), QStringLiteral("Date")},           {QStringLiteral("{seq:3}"), QStringLiteral("Seq")},
        {QStringLiteral("{shoot}"), QStringLiteral("Project")},            {QStringLiteral("{client}"), QStringLiteral("client")},
        {QStringLiteral("{}"), QString()},                                 {QStringLiteral("a{b"), QStringLiteral("a{b")},
        {QStringLiteral("a}b"), QStringLiteral("a}b")},                    {QStringLiteral("{x:y}"), QStringLiteral("x:y")},
    };
    for (const Case &c : levels)
        EXPECT_EQ(TemplateDescription::level(c.in), c.out) << c.in.toStdString();
    // Split at the slashes this is three levels; the blank middle one is dropped and the spaces
    // around the others are trimmed.
    EXPECT_EQ(TemplateDescription::levels(QStringLiteral(" {year} / /{month}")), QStringLiteral("Year / Month"));
    EXPECT_EQ(TemplateDescription::levels(QString()), QString());
}

TEST(OffloadPreset, JsonIsStrictAndRoundTrips)
{
    OffloadPreset preset = makePreset(QStringLiteral("Weddings"));
    preset.shortClipSeconds = 500;
    const QJsonObject written = preset.toJsonObject();
    EXPECT_EQ(written.size(), 8) << "no destination and no camera: eight members";
    const auto read = OffloadPreset::fromJsonObject(written);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(*read, preset);

    // Now the optional members are set too, so the second round trip covers the ones the first
    // left out.
    preset.destinationPath = QStringLiteral("/Volumes/Raid");
    preset.cameraID = QUuid::createUuid();
    preset.destinationBookmark = QByteArray(R"({"fileSystemUuid":"1234-ABCD","pathInFileSystem":"/"})");
    const auto full = OffloadPreset::fromJsonObject(preset.toJsonObject());
    ASSERT_TRUE(full.ok()) << full.error().toStdString();
    EXPECT_EQ(*full, preset);

    // Each pass takes one key from a fresh copy of the valid object, so a refusal can only come
    // from that key. None of them is filled in with a default.
    for (const char *key : {"quickDump", "fileRules", "id", "name", "shortClipSeconds"}) {
        QJsonObject broken = written;
        broken.remove(QString::fromLatin1(key));
        const auto why = OffloadPreset::fromJsonObject(broken);
        ASSERT_FALSE(why.ok()) << key;
        EXPECT_FALSE(why.error().isEmpty());
    }
    // The bookmark is raw bytes in the preset but base64 text in JSON. Text that does not decode
    // refuses the whole preset instead of dropping the bookmark.
    QJsonObject badBookmark = preset.toJsonObject();
    badBookmark.insert(QStringLiteral("destinationBookmark"), QStringLiteral("not base64!"));
    EXPECT_FALSE(OffloadPreset::fromJsonObject(badBookmark).ok());
    QJsonObject badCamera = written;
    badCamera.insert(QStringLiteral("cameraID"), QStringLiteral("camera"));
    EXPECT_FALSE(OffloadPreset::fromJsonObject(badCamera).ok());
    // An explicit null counts as an absent camera, unlike the text "camera" above, which is
    // present but no id.
    QJsonObject nulls = written;
    nulls.insert(QStringLiteral("cameraID"), QJsonValue::Null);
    EXPECT_TRUE(OffloadPreset::fromJsonObject(nulls).ok());

    // Equality minds the case of a name, although the store's check for unique names does not. A
    // change of case alone is therefore a real change.
    OffloadPreset renamed = preset;
    renamed.name = QStringLiteral("weddings");
    EXPECT_FALSE(renamed == preset);
}

TEST(PresetStore, NamesAreTrimmedNeverBlankAndUnique)
{
    PresetStore store(std::nullopt);
    // Names are compared without case, but the spelling given is kept. "WEDDINGS" meets
    // "Weddings", then "WEDDINGS 2" meets "weddings 2", so it becomes "WEDDINGS 3".
    EXPECT_EQ(store.add(makePreset(QStringLiteral("  Weddings \t"))).name, QStringLiteral("Weddings"));
    EXPECT_EQ(store.add(makePreset(QStringLiteral("weddings"))).name, QStringLiteral("weddings 2"));
    EXPECT_EQ(store.add(makePreset(QStringLiteral("WEDDINGS"))).name, QStringLiteral("WEDDINGS 3"));
    EXPECT_EQ(store.add(makePreset(QStringLiteral(" "))).name, QStringLiteral("Untitled Preset"));
    EXPECT_EQ(store.add(makePreset(QString())).name, QStringLiteral("Untitled Preset 2"));
    const QUuid first = store.presets().first().id;
    // The second argument names the preset whose own name does not count as taken, so a preset can
    // keep its name. Without it the plain name, 2 and 3 are all in use, which gives 4.
    EXPECT_EQ(store.uniqueName(QStringLiteral("Weddings"), first), QStringLiteral("Weddings"));
    EXPECT_EQ(store.uniqueName(QStringLiteral("Weddings")), QStringLiteral("Weddings 4"));

    // A blank name in the initial list already takes the place of "Untitled Preset", so the next
    // one, differing only in case, gets the 2.
    PresetStore blank(std::nullopt, {makePreset(QStringLiteral("   "))});
    EXPECT_EQ(blank.add(makePreset(QStringLiteral("untitled preset"))).name, QStringLiteral("untitled preset 2"));
}

TEST(PresetStore, DuplicatesWithCopyNames)
{
    PresetStore store(std::nullopt);
    const OffloadPreset original = store.add(makePreset(QStringLiteral("Docs")));
    store.markActive(original.id);
    store.duplicate(original.id);
    store.duplicate(original.id);
    // Copies go to the end of the list, so position 1 holds "Docs Copy". Copying that adds another
    // "Copy" to its full name instead of counting on to 3.
    store.duplicate(store.presets().at(1).id);
    EXPECT_EQ(names(store), (QStringList{QStringLiteral("Docs"), QStringLiteral("Docs Copy"),
                                         QStringLiteral("Docs Copy 2"), QStringLiteral("Docs Copy Copy")}));
    EXPECT_NE(store.presets().at(1).id, original.id);
    EXPECT_EQ(store.presets().at(1).folderTemplate, original.folderTemplate);
    EXPECT_EQ(store.activeID(), original.id);
}

TEST(PresetStore, WritesOnlyRealChanges)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("presets.json"));
    PresetStore store(path);
    OffloadPreset a;
    // Keeps the preset as the store holds it, so that the update below really passes an equal
    // value.
    EXPECT_TRUE(writesFile(path, [&] { a = store.add(makePreset(QStringLiteral("A"))); }));
    EXPECT_EQ(store.activeID(), std::nullopt) << "adding does not make a preset active";
    EXPECT_FALSE(writesFile(path, [&] { store.update(a); }));
    // An id the store does not hold is ignored; update never adds.
    EXPECT_FALSE(writesFile(path, [&] { store.update(makePreset(QStringLiteral("unknown"))); }));
    a.quickDump = true;
    EXPECT_TRUE(writesFile(path, [&] { store.update(a); }));
    EXPECT_FALSE(writesFile(path, [&] { store.rename(a.id, QStringLiteral("A")); }));
    EXPECT_TRUE(writesFile(path, [&] { store.markActive(a.id); }));
    EXPECT_FALSE(writesFile(path, [&] { store.markActive(a.id); }));
    // An unknown id clears the active preset. That is a change from `a` to none and is saved,
    // while clearing it again two lines below is not.
    EXPECT_TRUE(writesFile(path, [&] { store.markActive(QUuid::createUuid()); }));
    EXPECT_EQ(store.activeID(), std::nullopt);
    EXPECT_FALSE(writesFile(path, [&] { store.markActive(std::nullopt); }));
    EXPECT_FALSE(writesFile(path, [&] { store.remove({}); }));
    // An empty set returns without saving, but a set with ids in it is saved even if none of them
    // matches. A move with no offsets is saved as well.
    EXPECT_TRUE(writesFile(path, [&] { store.remove({QUuid::createUuid()}); }));
    EXPECT_TRUE(writesFile(path, [&] { store.move({}, 0); }));
    // Removing the active preset must also clear the active id, or it would name a preset that is
    // gone.
    store.markActive(a.id);
    store.remove({a.id});
    EXPECT_EQ(store.activeID(), std::nullopt);
}

TEST(PresetStore, MovesByOffsets)
{
    struct Case { std::set<qsizetype> from; qsizetype to; QString order; };
    // Both the offsets and the target count positions in the list before the move. From ABCD, {0}
    // to 3 puts A in front of D: BCAD. Several offsets keep their order, so {0, 2} to 4 gives BD
    // followed by AC. Offset 4 lies past the end and is skipped, leaving only A to move in front
    // of C.
    const Case cases[] = {
        {{0}, 3, QStringLiteral("BCAD")}, {{3}, 0, QStringLiteral("DABC")}, {{0, 2}, 4, QStringLiteral("BDAC")},
        {{}, 2, QStringLiteral("ABCD")},  {{4, 0}, 2, QStringLiteral("BACD")},
    };
    for (const Case &c : cases) {
        PresetStore store(std::nullopt);
        for (const char *name : {"A", "B", "C", "D"})
            store.add(makePreset(QString::fromLatin1(name)));
        store.move(c.from, c.to);
        EXPECT_EQ(names(store).join(QString()), c.order);
    }
}

TEST(PresetStore, FileRoundTripAndStrictLoading)
{
    StoreFolder folder;
    // The Orvel folder does not exist yet; the first save has to create it.
    const QString path = folder.path(QStringLiteral("Orvel/presets.json"));
    OffloadPreset a;
    {
        PresetStore store(path);
        a = store.add(makePreset(QStringLiteral("A")));
        store.add(makePreset(QStringLiteral("B")));
        store.markActive(a.id);
    }
    const QByteArray bytes = StoreFolder::readBytes(path);
    // Keys are written in alphabetical order, and a member that is not set is left out instead of
    // written as null.
    EXPECT_LT(bytes.indexOf("\"activeID\""), bytes.indexOf("\"presets\""));
    EXPECT_LT(bytes.indexOf("\"fileRules\""), bytes.indexOf("\"fileTemplate\""));
    EXPECT_FALSE(bytes.contains("cameraID"));
    PresetStore again(path);
    EXPECT_TRUE(again.lastError().isEmpty());
    EXPECT_EQ(again.presets().first(), a);
    EXPECT_EQ(again.activeID(), a.id);

    QJsonObject root = StoreFolder::readObject(path);
    root.insert(QStringLiteral("activeID"), StoreJson::uuidText(QUuid::createUuid()));
    StoreFolder::writeBytes(path, QJsonDocument(root).toJson());
    EXPECT_EQ(PresetStore(path).activeID(), std::nullopt) << "an active id that names no preset reads as none";

    // Only the second preset is damaged, to show that the intact first one is not taken either.
    // Qt's JSON values are copies, so the changed object has to be put back into the list and the
    // list into the root.
    QJsonArray list = root.value(QStringLiteral("presets")).toArray();
    QJsonObject broken = list.at(1).toObject();
    broken.remove(QStringLiteral("quickDump"));
    list.replace(1, broken);
    root.insert(QStringLiteral("presets"), list);
    const QByteArray damaged = QJsonDocument(root).toJson();
    StoreFolder::writeBytes(path, damaged);
    const OffloadPreset initial = makePreset(QStringLiteral("Initial"));
    PresetStore unreadable(path, {initial});
    EXPECT_TRUE(unreadable.lastError().startsWith(QStringLiteral("Couldn’t read your presets: ")));
    EXPECT_EQ(unreadable.presets(), QList<OffloadPreset>{initial}) << "nothing of the file is taken";
    // The first change after a failed read would overwrite the user's file. The damaged bytes must
    // therefore survive in one copy beside it, exactly as they were.
    unreadable.add(makePreset(QStringLiteral("New")));
    ASSERT_EQ(StoreFolder::setAsideCopies(path).size(), 1);
    EXPECT_EQ(StoreFolder::readBytes(QFileInfo(path).absolutePath() + u'/' + StoreFolder::setAsideCopies(path).first()),
              damaged);

    PresetStore blocked(folder.blockedPath(QStringLiteral("presets.json")));
    blocked.add(makePreset(QStringLiteral("X")));
    EXPECT_TRUE(blocked.lastError().startsWith(QStringLiteral("Couldn’t save your presets: ")));
}
