/*
 * Checks that files and settings left by Pimbrook reach Orvel once, without replacing what Orvel
 * already holds. copyFiles and copySettings are first driven directly, on temporary folders and a
 * hand-made map. The last test goes through runOnce, which finds its folders itself, so
 * TemporaryHome redirects them by environment variables. Those are shared by the whole process: a
 * path must be asked for after the TemporaryHome it belongs to is built, and nested homes must end
 * in reverse order.
 */
#include "stores/DefaultsStore.h"
#include "stores/LegacyMigration.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Points the XDG folders at a temporary home for the life of the value.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        // The order of the names matters: the destructor puts the values back by position, 0 for
        // data and 1 for config. Both are read before either is replaced.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.append(qgetenv(name));
        qputenv("XDG_DATA_HOME", m_folder.path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_folder.path(QStringLiteral("config")).toUtf8());
    }
    ~TemporaryHome()
    {
        // Runs before m_folder is destroyed, so the variables no longer name the temporary folder
        // when it goes. A variable that was unset comes back empty, which the XDG rules treat
        // alike.
        qputenv("XDG_DATA_HOME", m_saved.at(0));
        qputenv("XDG_CONFIG_HOME", m_saved.at(1));
    }
    QString path(const QString &relative) const { return m_folder.path(relative); }

private:
    StoreFolder m_folder;
    QList<QByteArray> m_saved;
};

} // namespace

TEST(LegacyMigration, CopiesTopLevelItemsInNameOrderWithoutOverwriting)
{
    StoreFolder folder;
    const QString from = folder.path(QStringLiteral("Pimbrook"));
    const QString to = folder.path(QStringLiteral("Orvel"));
    // Both sides get a "b" and a "kept" folder, so those two stay out of the result. Names compare
    // as plain text: '.' comes before digits, "10" before "9", and capitals before small letters.
    for (const char *name : {"b", "A", "a", "10", "9", ".hidden", ".DS_Store"})
        StoreFolder::writeBytes(from + u'/' + QString::fromLatin1(name), name);
    StoreFolder::writeBytes(from + QStringLiteral("/sub/.deep/file"), "deep");
    StoreFolder::writeBytes(from + QStringLiteral("/kept/new"), "new");
    StoreFolder::writeBytes(to + QStringLiteral("/kept/old"), "old");
    StoreFolder::writeBytes(to + QStringLiteral("/b"), "mine");

    const QStringList copied = LegacyMigration::copyFiles(from, to);
    EXPECT_EQ(copied, (QStringList{QStringLiteral(".hidden"), QStringLiteral("10"), QStringLiteral("9"),
                                   QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("sub")}));
    EXPECT_EQ(StoreFolder::readBytes(to + QStringLiteral("/b")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/kept/new"))) << "folders are not merged";
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/.DS_Store")));
    EXPECT_EQ(StoreFolder::readBytes(to + QStringLiteral("/sub/.deep/file")), QByteArray("deep"));
    // Six items copied plus the "b" and "kept" that were there make eight; a leftover temporary
    // copy would make nine.
    EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 8)
        << "no temporary copies left";
    EXPECT_TRUE(QFile(from + QStringLiteral("/A")).exists()) << "the source is never changed";
}

TEST(LegacyMigration, AFailedCopyLeavesNothingAndTheRestGoesOn)
{
    StoreFolder folder;
    const QString from = folder.path(QStringLiteral("Pimbrook"));
    const QString to = folder.path(QStringLiteral("Orvel"));
    StoreFolder::writeBytes(from + QStringLiteral("/a.json"), "a");
    StoreFolder::writeBytes(from + QStringLiteral("/b.json"), "b");
    StoreFolder::writeBytes(from + QStringLiteral("/c.json"), "c");
    // Made by hand because the link below needs its folder to exist before copyFiles runs.
    QDir().mkpath(to);
    // A dangling link at the destination name: the copy is made, but the final rename must not replace it.
    QFile::link(folder.path(QStringLiteral("nowhere")), to + QStringLiteral("/b.json"));
    EXPECT_EQ(LegacyMigration::copyFiles(from, to), (QStringList{QStringLiteral("a.json"), QStringLiteral("c.json")}));
    // The two copies and the link itself. QDir lists a dangling link only with the System filter,
    // and a temporary copy left from b.json would be a fourth entry.
    EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3);

    // A missing source is no error: the result is empty and the destination folder is not even
    // created.
    EXPECT_TRUE(LegacyMigration::copyFiles(folder.path(QStringLiteral("missing")), folder.path(QStringLiteral("x"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("x"))));
}

TEST(LegacyMigration, CopiesSettingsThatOrvelDoesNotHave)
{
    StoreFolder folder;
    DefaultsStore orvel(folder.path(QStringLiteral("orvel.conf")));
    orvel.setInteger(QStringLiteral("shortClipSeconds"), 9);
    // Names are matched with their case: "NSWindow" and "AppleLanguages" are left behind, while
    // "nsLower" and "appleish" are ordinary settings and come along. "shortClipSeconds" stays out
    // because Orvel already has it, so its 9 is not replaced by the text.
    const QVariantMap legacy{
        {QStringLiteral("shortClipSeconds"), QStringLiteral("text")}, {QStringLiteral("NSWindow"), 1},
        {QStringLiteral("AppleLanguages"), 1},       {QStringLiteral("com.apple.x"), 1},
        {QStringLiteral("PimbrookDemoMode"), true},  {QStringLiteral("OrvelDemoOnboarding"), true},
        {QStringLiteral("migratedFromPimbrook"), true}, {QStringLiteral("nsLower"), true},
        {QStringLiteral("playSuccessSound"), false}, {QStringLiteral("appleish"), qlonglong(3)},
    };
    EXPECT_EQ(LegacyMigration::copySettings(legacy, orvel),
              (QStringList{QStringLiteral("appleish"), QStringLiteral("nsLower"), QStringLiteral("playSuccessSound")}));
    EXPECT_EQ(orvel.storedInteger(QStringLiteral("shortClipSeconds")), 9);
    EXPECT_EQ(orvel.storedBool(QStringLiteral("playSuccessSound")), false);
    EXPECT_EQ(orvel.storedInteger(QStringLiteral("appleish")), 3);
    EXPECT_FALSE(orvel.contains(QStringLiteral("migratedFromPimbrook")));
}

TEST(LegacyMigration, RunsOnceFromTheEarlierProductsFolders)
{
    TemporaryHome home;
    {
        // The legacy store lives in its own block so that it is closed before runOnce reads the
        // same file.
        DefaultsStore legacy(DefaultsStore::filePathFor(QStringLiteral("Pimbrook")));
        legacy.setBool(QStringLiteral("ejectAfterOffload"), true);
    }
    StoreFolder::writeBytes(home.path(QStringLiteral("data/Pimbrook/ledger.json")), "[]");
    DefaultsStore orvel(DefaultsStore::standardFilePath());
    LegacyMigration::runOnce(orvel);
    EXPECT_EQ(orvel.storedBool(QStringLiteral("ejectAfterOffload")), true);
    EXPECT_EQ(orvel.storedBool(QStringLiteral("migratedFromPimbrook")), true);
    EXPECT_EQ(StoreFolder::readBytes(home.path(QStringLiteral("data/Orvel/ledger.json"))), QByteArray("[]"));

    // The source ledger is still in place, so a second run that copied anything would bring this
    // file back. The marker stored in orvel is what stops it.
    QFile::remove(home.path(QStringLiteral("data/Orvel/ledger.json")));
    LegacyMigration::runOnce(orvel);
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("data/Orvel/ledger.json")))) << "never again";

    // Saves the paths of `home` as the values to restore, and is destroyed first, so `home` can
    // then restore the real ones. The standard path below is asked for anew and lies in this empty
    // home.
    TemporaryHome empty;
    DefaultsStore fresh(DefaultsStore::standardFilePath());
    LegacyMigration::runOnce(fresh);
    // The marker is written even when there was nothing to bring over, so the search is not
    // repeated at a later start.
    EXPECT_EQ(fresh.keys(), QStringList{QStringLiteral("migratedFromPimbrook")});
    EXPECT_FALSE(QFileInfo::exists(empty.path(QStringLiteral("data/Orvel"))));
}
