// Run after every system test of the build: none of them may leave a card image in. A card left mounted or attached
// is a foreign card to every later test on this machine (and to whoever uses it next), so the check names each one
// and then takes it out.
#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(CardImagesAtTheEnd, NoCardImageOfTheseTestsIsStillMountedOrAttached)
{
    const QStringList left = CardImage::leftovers();
    EXPECT_TRUE(left.isEmpty()) << "left in by a system test: " << left.join(QStringLiteral(", ")).toStdString();
    if (!left.isEmpty()) {
        EXPECT_TRUE(CardImage::removeLeftovers())
            << "could not take out: " << CardImage::leftovers().join(QStringLiteral(", ")).toStdString();
    }
    // The image files of a test program that died before its cards' destructors ran; nothing uses them now.
    QDir root(CardImage::imageRoot());
    for (const QString &folder : root.entryList({QStringLiteral("card-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(root.filePath(folder)).removeRecursively();
}
