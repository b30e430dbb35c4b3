#include "platform/Expected.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <QStringList>

// A sentence returned where a value is expected must not compile as a success.
static_assert(!std::is_convertible_v<QString, Expected<QString>>);
static_assert(std::is_convertible_v<Failure, Expected<QString>>);

namespace {

Expected<QStringList> names(bool works)
{
    if (!works)
        return Failure{QStringLiteral("The card went away.")};
    return Expected{QStringList{QStringLiteral("A"), QStringLiteral("B")}};
}

Expected<void> step(bool works)
{
    if (!works)
        return Failure{QStringLiteral("The disk is full.")};
    return {};
}

TEST(Expected, CarriesEitherTheValueOrTheFailure)
{
    const auto good = names(true);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->size(), 2);
    EXPECT_EQ(*good, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    const auto bad = names(false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), QStringLiteral("The card went away."));
    EXPECT_EQ(bad.failure(), Failure{QStringLiteral("The card went away.")});
    const Expected<int> passedOn = bad.failure();
    EXPECT_EQ(passedOn.error(), bad.error());

    EXPECT_TRUE(step(true).ok());
    EXPECT_EQ(step(false).error(), QStringLiteral("The disk is full."));
}

// Taking the side that is not there stops the program in every build, with the failure in the message.
TEST(ExpectedDeathTest, TheMissingSideIsNeverHandedOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)names(false).value(), "value of a failure.*The card went away");
    EXPECT_DEATH((void)*names(false), "value of a failure");
    EXPECT_DEATH((void)names(false)->size(), "value of a failure");
    EXPECT_DEATH((void)names(true).error(), "error\\(\\) of a success");
    EXPECT_DEATH((void)step(true).error(), "error\\(\\) of a success");
}

} // namespace
