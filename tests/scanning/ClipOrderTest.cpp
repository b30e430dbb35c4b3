/*
 * Checks two separate rules: the order in which Offloader::order puts clips, and how PartialSuffix
 * takes the ending of an unfinished copy off a file name. Both tests use literal tables and touch
 * no files.
 */
#include "scanning/ClipOrder.h"
#include "scanning/PartialSuffix.h"

#include "QtPrinters.h"
#include "ScanningTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// UTF-16 text lets a test spell composed and decomposed letters exactly. A date that is not given
// is left unset.
Clip clip(const char16_t *path, std::optional<qint64> created, std::optional<qint64> modified)
{
    Clip c;
    c.relativePath = QString::fromUtf16(path);
    c.url = QStringLiteral("/media/root/CARD/") + c.relativePath;
    if (created)
        c.creationDate = QDateTime::fromSecsSinceEpoch(*created, Qt::UTC);
    if (modified)
        c.modificationDate = QDateTime::fromSecsSinceEpoch(*modified, Qt::UTC);
    return c;
}


} // namespace

TEST(ClipOrder, CreationThenModificationThenNowTiesByPath)
{
    // The undated clips count as second 1000, which puts them between later at 500 and future at
    // 5000.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const QList<Clip> clips{
        clip(u"undated/b", {}, {}),
        clip(u"later", 500, 10),       // creation date wins over an earlier modification date
        clip(u"modified", {}, 200),
        clip(u"undated/a", {}, {}),
        clip(u"tie/b", 100, {}),
        clip(u"tie/B", 100, {}),       // upper case sorts first
        clip(u"future", 5000, {}),     // after undated clips, which take `now`
        clip(u"tie/\u00e9", 100, {}),  // composed and decomposed forms order alike
        clip(u"tie/e\u0301x", 100, {}),
    };
    const QList<Clip> ordered = Offloader::order(clips, now);
    // Once composed, é is the beginning of éx and comes first. Comparing the raw text would
    // reverse the two, as a plain e sorts before é.
    EXPECT_EQ(relativePathsOf(ordered), (QStringList{QStringLiteral("tie/B"), QStringLiteral("tie/b"),
                                           QString::fromUtf16(u"tie/\u00e9"), QString::fromUtf16(u"tie/e\u0301x"),
                                           QStringLiteral("modified"), QStringLiteral("later"),
                                           QStringLiteral("undated/a"), QStringLiteral("undated/b"),
                                           QStringLiteral("future")}));
    EXPECT_EQ(clips.first().relativePath, QStringLiteral("undated/b")); // the argument is untouched
    EXPECT_TRUE(Offloader::order({}).isEmpty());
}

TEST(PartialSuffix, RemovesAtMostOneKnownSuffix)
{
    // Only the last suffix goes, even when the rest ends in another one or in the same one again.
    // Case matters, and a name that is nothing but a suffix becomes empty.
    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {"C0001.mp4.orvel-partial", "C0001.mp4"},
        {"C0001.mp4.pimbrook-partial", "C0001.mp4"},
        {"a.pimbrook-partial.orvel-partial", "a.pimbrook-partial"},
        {"a.orvel-partial.orvel-partial", "a.orvel-partial"},
        {"a.orvel-partial.pimbrook-partial", "a.orvel-partial"},
        {".orvel-partial", ""},
        {"C0001.mp4", "C0001.mp4"},
        {"C0001.ORVEL-PARTIAL", "C0001.ORVEL-PARTIAL"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PartialSuffix::removedFrom(QLatin1String(c.name)), QLatin1String(c.expected)) << c.name;
    EXPECT_EQ(QString(PartialSuffix::current), QStringLiteral(".orvel-partial"));
}
