#include "platform/AtomicFile.h"

#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

constexpr long fuseMagic = 0x65735546;

// exFAT through FUSE refuses RENAME_NOREPLACE and has no hard links: every move below takes the last way, the empty
// claim of the name and a rename onto it.
class AtomicFileOnExfat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_REAL_CARDS();
        QString error;
        card = CardImage::create(32, QStringLiteral("ATOMIC"), &error);
        ASSERT_TRUE(card) << qPrintable(error);
        struct statfs info;
        ASSERT_EQ(::statfs(QFile::encodeName(card->mountPoint()).constData(), &info), 0);
        ASSERT_EQ(long(info.f_type), fuseMagic) << "the card is expected through FUSE";
    }

    std::unique_ptr<CardImage> card;
};

TEST_F(AtomicFileOnExfat, AMoveNeverReplacesAnExistingFile)
{
    // The same name, and the same name in another case, which is the same file on exFAT.
    for (const QString &there : {QStringLiteral("A001.MOV"), QStringLiteral("a001.mov")}) {
        SCOPED_TRACE(there.toStdString());
        const QString from = card->write(QStringLiteral("A001.MOV.orvel-partial"), "ours");
        card->write(there, "theirs");
        EXPECT_EQ(AtomicFile::moveWithoutReplacing(QFile::encodeName(from),
                                                   QFile::encodeName(card->path(QStringLiteral("A001.MOV")))),
                  EEXIST);
        EXPECT_EQ(contents(card->path(there)), "theirs");
        EXPECT_EQ(contents(from), "ours");
        QStringList expected{there, QStringLiteral("A001.MOV.orvel-partial")};
        expected.sort();
        EXPECT_EQ(entries(card->mountPoint()), expected);
        ASSERT_TRUE(QFile::remove(card->path(there)));
        ASSERT_TRUE(QFile::remove(from));
    }
    // An empty file of someone else's counts as much as a full one.
    const QString from = card->write(QStringLiteral("B.tmp"), "ours");
    card->write(QStringLiteral("B.MOV"), "");
    EXPECT_EQ(AtomicFile::moveWithoutReplacing(QFile::encodeName(from),
                                               QFile::encodeName(card->path(QStringLiteral("B.MOV")))),
              EEXIST);
    EXPECT_EQ(contents(from), "ours");
}

TEST_F(AtomicFileOnExfat, AMoveToAFreeNameLeavesOnlyTheFileThere)
{
    const QString from = card->write(QStringLiteral("A001.MOV.orvel-partial"), "ours");
    const Expected<void> moved = AtomicFile::moveWithoutReplacing(from, card->path(QStringLiteral("A001.MOV")));
    ASSERT_TRUE(moved.ok()) << qPrintable(moved.error());
    EXPECT_EQ(contents(card->path(QStringLiteral("A001.MOV"))), "ours");
    EXPECT_EQ(entries(card->mountPoint()), QStringList{QStringLiteral("A001.MOV")});

    // A move that fails after the claim removes the claim again: a folder cannot be renamed onto a file.
    card->write(QStringLiteral("Folder/inside"), "x");
    EXPECT_EQ(AtomicFile::moveWithoutReplacing(QFile::encodeName(card->path(QStringLiteral("Folder"))),
                                               QFile::encodeName(card->path(QStringLiteral("Other")))),
              ENOTDIR);
    EXPECT_EQ(entries(card->mountPoint()), (QStringList{QStringLiteral("A001.MOV"), QStringLiteral("Folder")}));
}

TEST_F(AtomicFileOnExfat, SavesAndSetsAsideOnTheCard)
{
    const QString path = card->path(QStringLiteral("ledger.json"));
    ASSERT_TRUE(AtomicFile::write(path, "old").ok());
    const Expected<void> saved = AtomicFile::write(path, "new");
    ASSERT_TRUE(saved.ok()) << qPrintable(saved.error());
    EXPECT_EQ(contents(path), "new");

    const QDateTime when(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);
    const Expected<QString> first = AtomicFile::setAside(path, u"corrupt", when);
    ASSERT_TRUE(first.ok()) << qPrintable(first.error());
    ASSERT_TRUE(AtomicFile::write(path, "again").ok());
    // A second set-aside in the same second takes a name of its own: neither file replaces the other, and no save
    // is refused for it.
    const Expected<QString> second = AtomicFile::setAside(path, u"corrupt", when);
    ASSERT_TRUE(second.ok()) << qPrintable(second.error());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(contents(card->path(*first)), "new");
    EXPECT_EQ(contents(card->path(*second)), "again");
    ASSERT_TRUE(AtomicFile::write(path, "after").ok());
    EXPECT_EQ(contents(path), "after");
}

} // namespace
