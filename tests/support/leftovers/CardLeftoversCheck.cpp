// Run after every system test of a run of the suite: none of them may leave a card image in. A card left mounted or
// attached is a foreign card to every later test on this machine (and to whoever uses it next), so the check names
// each one and then takes it out. Only this run's cards count: a second run of the suite beside this one (another
// checkout's, or this build's started by hand) keeps its cards until its own check.
#include "support/CardImage.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(CardImagesAtTheEnd, NoCardImageOfTheseTestsIsStillMountedOrAttached)
{
    const QStringList left = CardImage::leftovers();
    EXPECT_TRUE(left.isEmpty()) << "left in by a system test: " << left.join(QStringLiteral(", ")).toStdString();
    if (!left.isEmpty()) {
        EXPECT_TRUE(CardImage::removeLeftovers())
            << "could not take out: " << CardImage::leftovers().join(QStringLiteral(", ")).toStdString();
    }
    // The cards and image files of an earlier run of this build that was killed before its own check: nobody uses
    // them now. Not this run's fault, so said and not failed.
    if (const QStringList abandoned = CardImage::removeAbandoned(); !abandoned.isEmpty())
        std::printf("took out the cards of an earlier run that ended without taking them out: %s\n",
                    qPrintable(abandoned.join(QStringLiteral(", "))));
    // The image files of this run's test programs that died before their cards' destructors ran.
    CardImage::removeRunFolder();
}
