#include "engine/Copier.h"
#include "engine/OffloadPlanner.h"

#include "support/CardImage.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// exFAT through FUSE refuses RENAME_NOREPLACE and has no hard links, so the copies below take the copier's last way
// of renaming without replacing.
class CopierOnExfat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_REAL_CARDS();
        QString error;
        drive = CardImage::create(64, QStringLiteral("COPYDEST"), &error);
        ASSERT_TRUE(drive) << qPrintable(error);
    }

    TestTree card;
    std::unique_ptr<CardImage> drive;
};

TEST_F(CopierOnExfat, CopiesAndVerifiesOntoTheDrive)
{
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), Copier::chunkSize + 4321, 3);
    const QDateTime when(QDate(2023, 8, 9), QTime(10, 11, 12), Qt::UTC);
    ASSERT_TRUE(TestTree::setModificationTime(source, when));
    const QString final = drive->path(QStringLiteral("A001.MOV"));

    const CopyResult result = Copier::copyAndVerify(source, final);
    ASSERT_TRUE(result.ok()) << qPrintable(result.error->description());
    EXPECT_EQ(contents(final), contents(source));
    EXPECT_EQ(Copier::sha256(final, Copier::chunkSize, true).digest, result.digest);
    EXPECT_EQ(QFileInfo(final).lastModified().toUTC(), when);
    EXPECT_EQ(QDir(drive->mountPoint()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A001.MOV")});

    // The drive's names are case-blind: the next free name for the same file steps past it.
    EXPECT_EQ(OffloadPlanner::freeURL(drive->path(QStringLiteral("a001.mov"))), drive->path(QStringLiteral("a001_2.mov")));
}

TEST_F(CopierOnExfat, AFileAppearingAtTheFinalNameBeforeTheRenameIsNotOverwritten)
{
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), 300000, 4);
    // The same name, and the same name in another case, which is the same file on exFAT.
    for (const QString &appearing : {QStringLiteral("A001.MOV"), QStringLiteral("a001.mov")}) {
        SCOPED_TRACE(appearing.toStdString());
        const QString final = drive->path(QStringLiteral("A001.MOV"));
        const CopyResult result = Copier::copyAndVerify(source, final, {}, [&] {
            drive->write(appearing, "someone else's");
        });
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, CopierError::destinationExists);
        EXPECT_EQ(contents(drive->path(appearing)), "someone else's");
        EXPECT_EQ(QDir(drive->mountPoint()).entryList(QDir::Files | QDir::Hidden), QStringList{appearing});
        ASSERT_TRUE(QFile::remove(drive->path(appearing)));
    }
}

} // namespace
