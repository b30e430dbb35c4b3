/*
 * Checks saving, moving and setting aside files by looking at the disk afterwards as well as at
 * the returned result. The tests put known bytes in a scratch folder, call AtomicFile, then
 * compare contents, permission bits and the sorted folder listing, so a temporary left behind
 * shows up as an extra name. Failures are provoked for real, with a file size limit, a tiny full
 * disk or something standing in the way, and most of the messages are compared word for word.
 * After a failed save or a refused move the old files must still be there unchanged.
 */
#include "platform/AtomicFile.h"

#include "support/FileSizeLimit.h"
#include "support/SmallTmpfs.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives a marker text instead of no bytes, so a missing file cannot
// pass for an empty one where an empty save is expected.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    // Hidden brings in names that begin with a dot and System brings in dangling links, so a
    // leftover of either kind is listed too. Sorting by name lets callers compare against a fixed
    // list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The mask drops the file type and keeps the permission bits. A failed stat gives 0, which matches
// neither of the modes expected below. Links are followed, so the mode is that of the target.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Repeats the alphabet, so that a block written at the wrong offset shows: 4096 is no multiple of
// 26 (4096 % 26 = 14), so a block one place late would begin with 'a' where 'o' belongs.
QByteArray pattern(qsizetype size)
{
    // The bytes may start uninitialized because the loop sets each of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

TEST(AtomicFile, WritesExactlyTheBytesAndLeavesNothingElse)
{
    TestTree folder;
    const QString path = folder.path(QStringLiteral("store.json"));
    // The order matters, as all four saves go to one path: the first creates the file and the
    // others replace it. The empty save and the last one, a single byte after more than 3 MiB,
    // would show any tail left from longer contents.
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray(), pattern(3 * 1024 * 1024 + 7), QByteArray("x")}) {
        SCOPED_TRACE(bytes.size());
        const Expected<void> saved = AtomicFile::write(path, bytes);
        ASSERT_TRUE(saved.ok()) << qPrintable(saved.error());
        EXPECT_EQ(contents(path), bytes);
        EXPECT_EQ(entries(folder.root()), QStringList{QStringLiteral("store.json")}) << "no temporary left";
    }
}

TEST(AtomicFile, ANewFileIsTheUsersAloneAndAReplacedOneKeepsItsPermissions)
{
    TestTree folder;
    const QString fresh = folder.path(QStringLiteral("fresh.json"));
    ASSERT_TRUE(AtomicFile::write(fresh, "{}").ok());
    EXPECT_EQ(modeOf(fresh), mode_t(0600));

    const QString shared = folder.write(QStringLiteral("shared.json"), "old");
    // The mode is set explicitly so that it does not depend on the umask, and it differs from the
    // 0600 of a new file, so a replacement that took the new file's mode would fail here.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    ASSERT_TRUE(AtomicFile::write(shared, "new").ok());
    EXPECT_EQ(modeOf(shared), mode_t(0644));
    EXPECT_EQ(contents(shared), "new");
}

TEST(AtomicFile, ASymbolicLinkStaysAndItsTargetIsReplaced)
{
    TestTree folder;
    const QString target = folder.write(QStringLiteral("elsewhere/ledger.json"), "old");
    const QString link = folder.path(QStringLiteral("ledger.json"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(AtomicFile::write(link, "new").ok());
    // Had the save replaced the link itself, this would be a plain file and the target would still
    // hold "old".
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), "new");
}

TEST(AtomicFile, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    TestTree folder;
    const QByteArray old = pattern(1000);
    // The old file is written before the limit is set, and its 1000 bytes differ in length from
    // both attempts, so neither could be mistaken for it.
    const QString path = folder.write(QStringLiteral("ledger.json"), old);
    // Over the limit from the first write, and over it only after a first short write.
    for (const qsizetype size : {qsizetype(200000), qsizetype(8192 + 1)}) {
        SCOPED_TRACE(size);
        Expected<void> saved;
        {
            // The limit lives only in this inner block, so the checks run outside it. With 8193
            // bytes, 8192 fit and the one left over meets the limit: a short write must be
            // continued, not taken for success.
            const FileSizeLimit limit(8192);
            saved = AtomicFile::write(path, pattern(size));
        }
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), QStringLiteral("The file “ledger.json” couldn’t be written (File too large)."));
        EXPECT_EQ(contents(path), old) << "the old file is untouched";
        EXPECT_EQ(entries(folder.root()), QStringList{QStringLiteral("ledger.json")}) << "the temporary is removed";
    }
}

TEST(AtomicFile, ASaveOntoAFullDiskFailsAndKeepsTheOldFile)
{
    SmallTmpfs disk(64 * 1024);
    ORVEL_REQUIRE_TMPFS(disk);
    const QByteArray old = pattern(5000);
    const QString path = disk.path(QStringLiteral("ledger.json"));
    ASSERT_TRUE(AtomicFile::write(path, old).ok());

    // Larger than the whole disk; then a disk filled up to its last byte, where even a small save fails.
    const Expected<void> tooLarge = AtomicFile::write(path, pattern(256 * 1024));
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.error(), QStringLiteral("The file “ledger.json” couldn’t be written (No space left on device)."));
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(entries(disk.root()), QStringList{QStringLiteral("ledger.json")});

    disk.fill();
    // One byte longer than the old 5000, because an equal size would give equal bytes and the
    // check below could not tell old from new.
    const Expected<void> small = AtomicFile::write(path, pattern(5001));
    ASSERT_FALSE(small.ok());
    // Only the ending is compared, which leaves open whether creating the temporary or writing it
    // ran out of space.
    EXPECT_TRUE(small.error().contains(QStringLiteral("(No space left on device)."))) << qPrintable(small.error());
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(entries(disk.root()), (QStringList{QStringLiteral("filler"), QStringLiteral("ledger.json")}));

    ASSERT_TRUE(QFile::remove(disk.path(QStringLiteral("filler"))));
    // The same save succeeds once there is room, so the failures before it left nothing that
    // blocks the path.
    const Expected<void> again = AtomicFile::write(path, pattern(5001));
    EXPECT_TRUE(again.ok()) << qPrintable(again.error());
    EXPECT_EQ(contents(path), pattern(5001));
}

TEST(AtomicFile, AFailureNamesTheSystemsReason)
{
    TestTree folder;
    const QString blocker = folder.write(QStringLiteral("not-a-folder"), "x");
    // A plain file stands where the parent folder should be, so the save fails at creating its new
    // file, before any replacing.
    const Expected<void> noFolder = AtomicFile::write(blocker + QStringLiteral("/ledger.json"), "{}");
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error(),
              QStringLiteral("A new file couldn’t be created in the folder “not-a-folder” (Not a directory)."));

    // Here the folder is fine but the target name is itself a folder. The failure comes at the
    // replacing step, and the listing below shows that no temporary stays behind.
    const QString folderInTheWay = folder.makeFolder(QStringLiteral("ledger.json"));
    const Expected<void> notAFile = AtomicFile::write(folderInTheWay, "{}");
    ASSERT_FALSE(notAFile.ok());
    EXPECT_EQ(notAFile.error(), QStringLiteral("The file “ledger.json” couldn’t be replaced (Is a directory)."));
    EXPECT_EQ(entries(folder.root()), (QStringList{QStringLiteral("ledger.json"), QStringLiteral("not-a-folder")}));
}

TEST(AtomicFile, MovingNeverReplacesWhatIsThere)
{
    TestTree folder;
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> make; // puts something at the target, or nothing
        // The errno value that the byte-path overload returns, 0 for success.
        int code;
    };
    // The dangling link is the case an ordinary existence test misses: such a test follows the
    // link, finds nothing and calls the name free.
    const Case cases[] = {
        {"nothing", [](const QString &) {}, 0},
        {"a file", [](const QString &to) { QFile f(to); f.open(QIODevice::WriteOnly); f.write("theirs"); }, EEXIST},
        {"an empty file", [](const QString &to) { QFile f(to); f.open(QIODevice::WriteOnly); }, EEXIST},
        {"a dangling link", [](const QString &to) { QFile::link(QStringLiteral("/nonexistent/x"), to); }, EEXIST},
        {"a folder", [](const QString &to) { QDir().mkdir(to); }, EEXIST},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString from = folder.write(QStringLiteral("A001.MOV.orvel-partial"), "ours");
        const QString to = folder.path(QStringLiteral("A001.MOV"));
        c.make(to);
        const QFileInfo before(to);
        EXPECT_EQ(AtomicFile::moveWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to)), c.code);
        if (c.code == 0) {
            EXPECT_EQ(contents(to), "ours");
            EXPECT_FALSE(QFileInfo::exists(from));
        } else {
            EXPECT_EQ(contents(from), "ours");
            EXPECT_EQ(QFileInfo(to).isSymLink(), before.isSymLink());
            EXPECT_EQ(QFileInfo(to).isDir(), before.isDir());
            if (before.isFile()) {
                EXPECT_EQ(contents(to), before.size() == 0 ? QByteArray() : QByteArray("theirs"));
            }
        }
        // Each round uses the same two names, so both are cleared. A real folder needs rmdir, and
        // the link test keeps a link to a folder from being treated as one, since isDir follows
        // links.
        QFile::remove(from);
        if (QFileInfo(to).isDir() && !QFileInfo(to).isSymLink())
            QDir().rmdir(to);
        else
            QFile::remove(to);
    }
}

TEST(AtomicFile, AFailedMoveSaysWhy)
{
    TestTree folder;
    const QString from = folder.write(QStringLiteral("a.json"), "a");
    const QString to = folder.write(QStringLiteral("b.json"), "b");
    // The QString overload returns a message instead of an errno value. A taken name is explained
    // in words, other causes by the system's own text in parentheses.
    const Expected<void> taken = AtomicFile::moveWithoutReplacing(from, to);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(),
              QStringLiteral("The file “a.json” couldn’t be renamed “b.json” because an item with that name already exists."));

    // The source is missing and the target is taken at once; the missing source is what gets
    // reported.
    const Expected<void> missing = AtomicFile::moveWithoutReplacing(folder.path(QStringLiteral("gone.json")), to);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              QStringLiteral("The file “gone.json” couldn’t be renamed “b.json” (No such file or directory)."));
    EXPECT_EQ(AtomicFile::moveWithoutReplacing(QByteArray("/nonexistent/a"), QByteArray("/nonexistent/b")), ENOENT);

    EXPECT_TRUE(AtomicFile::moveWithoutReplacing(from, folder.path(QStringLiteral("c.json"))).ok());
    EXPECT_EQ(contents(folder.path(QStringLiteral("c.json"))), "a");
}

TEST(AtomicFile, SettingAsideNeverReplacesAnEarlierSetAsideFromTheSameSecondNorRefusesForIt)
{
    TestTree folder;
    // 10:26:53.900 at one hour ahead of UTC is 09:26:53.900 UTC, so the name below shows both the
    // conversion and the dropped fraction.
    const QDateTime when(QDate(2025, 3, 14), QTime(10, 26, 53, 900), Qt::OffsetFromUTC, 3600);
    const QString path = folder.write(QStringLiteral("ledger.json"), "first damage");
    const Expected<QString> first = AtomicFile::setAside(path, u"corrupt", when);
    ASSERT_TRUE(first.ok()) << qPrintable(first.error());
    EXPECT_EQ(*first, QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z")) << "UTC, whole seconds";
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(contents(folder.path(*first)), "first damage");

    // A restart within the second, as after a kill: the name is taken, so the next one is given.
    folder.write(QStringLiteral("ledger.json"), "second damage");
    // 50 ms later is 53.950, still the same second, so the plain name is taken and the suffix -2
    // follows.
    const Expected<QString> second = AtomicFile::setAside(path, u"corrupt", when.addMSecs(50));
    ASSERT_TRUE(second.ok()) << qPrintable(second.error());
    EXPECT_EQ(*second, QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z-2"));
    EXPECT_EQ(contents(folder.path(*first)), "first damage");
    EXPECT_EQ(contents(folder.path(*second)), "second damage");
    EXPECT_FALSE(QFileInfo::exists(path));

    folder.write(QStringLiteral("ledger.json"), "third damage");
    // keepAside shares the numbering with setAside, so the third file of this second gets -3.
    const Expected<QString> kept = AtomicFile::keepAside(path, u"corrupt", when);
    ASSERT_TRUE(kept.ok()) << qPrintable(kept.error());
    EXPECT_EQ(*kept, QStringLiteral("ledger.json.corrupt-2025-03-14T09-26-53Z-3"));
    EXPECT_EQ(contents(folder.path(*kept)), "third damage");
    EXPECT_EQ(contents(path), "third damage") << "kept aside, the file keeps its own name too";
    const Expected<QString> again = AtomicFile::keepAside(path, u"corrupt", when);
    ASSERT_TRUE(again.ok()) << qPrintable(again.error());
    EXPECT_EQ(*again, *kept) << "a name that already is this very file is given again, not another";

    // The file kept at its own name above is what gets moved here. Both the label and the second
    // (54.900) are new, so the name needs no suffix.
    const Expected<QString> later = AtomicFile::setAside(path, u"unreadable", when.addSecs(1));
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(*later, QStringLiteral("ledger.json.unreadable-2025-03-14T09-26-54Z"));
    EXPECT_EQ(contents(folder.path(*later)), "third damage");
}
