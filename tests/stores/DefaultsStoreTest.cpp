/*
 * Checks how DefaultsStore keeps typed values in a settings file: which kinds survive being
 * written and read again, how the forgiving and the strict readers differ, and where the file
 * lies. The first test writes with one store, copies the file and reads the copy with a second
 * store. The other two work on a single store and on the static path functions.
 */
#include "stores/DefaultsStore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Another path holding the same bytes, so that the reading comes from the file and not from QSettings' cache.
QString restarted(const QString &path, const QString &copy)
{
    // QFile::copy refuses to overwrite, so a copy left from before would otherwise be read in
    // place of the new one.
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

} // namespace

TEST(DefaultsStore, ValuesKeepTheirKindsAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Orvel/Orvel.conf");
    // The odd 123 milliseconds show that a date is not rounded to whole seconds.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    {
        // The inner scope ends the writing store before its file is copied and read by the next
        // one.
        DefaultsStore store(path);
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path)) << "no file before the first write";
        store.setBool(QStringLiteral("flag"), true);
        store.setBool(QStringLiteral("off"), false);
        store.setInteger(QStringLiteral("seconds"), 5);
        // "true" and "5" look like other kinds once they are text in a file. They must come back
        // as texts, so the file has to record the kind of a value and not leave it to be guessed.
        store.setString(QStringLiteral("text"), QStringLiteral("true"));
        store.setString(QStringLiteral("number text"), QStringLiteral("5"));
        store.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
        // The length is given because the data ends in a zero byte: seven characters and the zero
        // make 8, and without the length the array would stop before it.
        store.setData(QStringLiteral("data"), QByteArray("{\"x\":1}\0", 8));
        store.setObject(QStringLiteral("date"), when);
        store.setObject(QStringLiteral("double"), 2.5);
        store.setObject(QStringLiteral("int"), 7); // an int comes back as a 64-bit integer
        store.setObject(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), true}});
        store.setString(QStringLiteral("gone"), QStringLiteral("x"));
        store.remove(QStringLiteral("gone"));
    }
    DefaultsStore store(restarted(path, dir.path() + QStringLiteral("/copy.conf")));
    ASSERT_TRUE(store.readable());
    EXPECT_EQ(store.object(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_EQ(store.storedBool(QStringLiteral("flag")), true);
    EXPECT_EQ(store.storedBool(QStringLiteral("off")), false);
    EXPECT_EQ(store.storedInteger(QStringLiteral("seconds")), 5);
    EXPECT_EQ(store.object(QStringLiteral("seconds")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(store.object(QStringLiteral("int")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(store.storedBool(QStringLiteral("text")), std::nullopt) << "a text is not a Boolean";
    EXPECT_EQ(store.storedInteger(QStringLiteral("number text")), std::nullopt) << "a text is not an integer";
    EXPECT_EQ(store.stringList(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(store.data(QStringLiteral("data")), QByteArray("{\"x\":1}\0", 8));
    EXPECT_EQ(store.object(QStringLiteral("date")).toDateTime(), when);
    EXPECT_EQ(store.object(QStringLiteral("double")).typeId(), QMetaType::Double);
    // The kind is kept inside a map too, not just for values stored directly under a key.
    EXPECT_EQ(store.object(QStringLiteral("map")).toMap().value(QStringLiteral("k")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(store.contains(QStringLiteral("gone")));
    // Twelve keys were set and "gone" was removed again, which leaves 11.
    EXPECT_EQ(store.keys().size(), 11);
}

TEST(DefaultsStore, LenientAndStrictReadings)
{
    QTemporaryDir dir;
    DefaultsStore store(dir.path() + QStringLiteral("/d.conf"));
    // boolValue takes a nonzero number or a suitable text as true, while storedBool and
    // storedInteger answer just for a value stored as that kind. A number can be read as text, -3
    // as "-3", but a text is not read as an integer.
    struct Case { QVariant value; bool lenientBool; std::optional<bool> strictBool; std::optional<qint64> integer;
                  std::optional<QString> text; };
    const Case cases[] = {
        {QVariant(true), true, true, std::nullopt, std::nullopt},
        {QVariant(qlonglong(0)), false, std::nullopt, 0, QStringLiteral("0")},
        {QVariant(qlonglong(-3)), true, std::nullopt, -3, QStringLiteral("-3")},
        {QVariant(QStringLiteral("YES")), true, std::nullopt, std::nullopt, QStringLiteral("YES")},
        {QVariant(QStringLiteral("  +007")), true, std::nullopt, std::nullopt, QStringLiteral("  +007")},
        {QVariant(QStringLiteral("no")), false, std::nullopt, std::nullopt, QStringLiteral("no")},
        {QVariant(QStringLiteral("000")), false, std::nullopt, std::nullopt, QStringLiteral("000")},
        {QVariant(QByteArray("1")), false, std::nullopt, std::nullopt, std::nullopt},
        {QVariant(), false, std::nullopt, std::nullopt, std::nullopt},
    };
    // The rows share one key, so a row also checks that setObject replaces the kind of the value
    // before it. In "  +007" the spaces, the sign and the zeros are passed over until the 7 makes
    // it true; "000" has no such digit and is false.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        store.setObject(QStringLiteral("k"), c.value);
        EXPECT_EQ(store.boolValue(QStringLiteral("k")), c.lenientBool);
        EXPECT_EQ(store.storedBool(QStringLiteral("k")), c.strictBool);
        EXPECT_EQ(store.storedInteger(QStringLiteral("k")), c.integer);
        EXPECT_EQ(store.string(QStringLiteral("k")), c.text);
    }
    // One element that is not a text makes the whole list unavailable; it is neither converted nor
    // skipped.
    store.setObject(QStringLiteral("mixed"), QVariantList{QStringLiteral("a"), 1});
    EXPECT_EQ(store.stringList(QStringLiteral("mixed")), std::nullopt);
}

TEST(DefaultsStore, StandardFileFollowsXdgConfigHome)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // The variable is set before the calls because the path is worked out from it then. The given
    // name serves twice, as the folder and as the file inside it.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(DefaultsStore::standardFilePath(), dir.path() + QStringLiteral("/Orvel/Orvel.conf"));
    EXPECT_EQ(DefaultsStore::filePathFor(QStringLiteral("Pimbrook")), dir.path() + QStringLiteral("/Pimbrook/Pimbrook.conf"));
    qputenv("XDG_CONFIG_HOME", saved);
}
