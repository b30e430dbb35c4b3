/*
 * Checks that PlanLayout::folders lists each folder of a plan once, in order of first appearance,
 * telling "A" from "a" and keeping the empty folder as an entry.
 */
#include "engine/PlanLayout.h"

#include "OffloadFixture.h"

#include <gtest/gtest.h>

TEST(PlanLayout, DistinctFoldersInFirstOccurrenceOrder)
{
    const auto file = [](const char *folder) {
        return OffloadFixture::planned(Clip{}, QString::fromUtf8(folder), QStringLiteral("x"));
    };
    EXPECT_EQ(PlanLayout::folders({file("A"), file("B"), file("A"), file("C"), file("a"), file("")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("a"),
                           QString()}));
    EXPECT_TRUE(PlanLayout::folders({}).isEmpty());
}
