/*
 * Checks that the two flags follow the tokens used in either template, and that nullopt stands for
 * the standard pair.
 */
#include "engine/NamingNeeds.h"

#include <gtest/gtest.h>

TEST(NamingNeeds, FollowsTheTokensOfBothTemplates)
{
    // The standard pair uses the project token and not the camera token.
    const NamingNeeds standard(std::nullopt);
    EXPECT_TRUE(standard.needsProject);
    EXPECT_FALSE(standard.needsCamera);

    struct Case { const char *folder, *file; bool project, camera; };
    // The second row has "project" in both texts but without braces, so it is plain text and must
    // not set the flag.
    const Case cases[] = {
        {"{date}/{camera}", "{date}_{seq}", false, true},
        {"project/{date}", "{camera}_project_{seq}", false, true},
        {"{date}", "{project}_{camera}_{seq}", true, true},
        {"", "{original}", false, false},
    };
    for (const Case &c : cases) {
        const auto templates = NamingTemplates::make(QString::fromUtf8(c.folder), QString::fromUtf8(c.file));
        // An empty result passed on would be answered for the standard pair.
        ASSERT_TRUE(templates.has_value()) << c.folder << " " << c.file;
        const NamingNeeds needs(templates);
        EXPECT_EQ(needs.needsProject, c.project) << c.folder << " " << c.file;
        EXPECT_EQ(needs.needsCamera, c.camera) << c.folder << " " << c.file;
    }
}
