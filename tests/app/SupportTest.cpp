/*
 * Checks the texts and links that the support code builds: mail links, the prefilled support mail,
 * version strings with their fallbacks and the values for the about panel. The functions are
 * called with plain arguments and need no set-up, and the mail links are taken apart again with
 * QUrlQuery to compare what a reader of the link would get.
 */
#include "app/support/Support.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Decodes percent escapes fully, so a test can compare with the text it passed in.
QString queryItem(const QUrl &url, const QString &name)
{
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

TEST(Support, MailLinksCarryTheSubjectAndABodyOnlyWhenGiven)
{
    // The subject holds characters with a meaning in a query: a bare & would end the item, and a +
    // can be read as a space.
    const QUrl plain = Support::mailURL(QStringLiteral("Hi & bye + more"));
    EXPECT_EQ(plain.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(plain.path(), QStringLiteral("support@orvel.app"));
    EXPECT_EQ(queryItem(plain, QStringLiteral("subject")), QStringLiteral("Hi & bye + more"));
    EXPECT_FALSE(QUrlQuery(plain).hasQueryItem(QStringLiteral("body")));
    // Checks the encoded form as well, since the decoded one can't show how a space or plus was
    // written: they must be %20 and %2B.
    EXPECT_TRUE(plain.toString(QUrl::FullyEncoded).contains(QStringLiteral("Hi%20%26%20bye%20%2B%20more")));

    // An empty body that is passed still counts as given: the item is there with no text, unlike
    // in the link above.
    const QUrl empty = Support::mailURL(QStringLiteral("S"), QString());
    EXPECT_TRUE(QUrlQuery(empty).hasQueryItem(QStringLiteral("body")));
    EXPECT_EQ(queryItem(empty, QStringLiteral("body")), QString());

    const QUrl body = Support::mailURL(QStringLiteral("S"), QStringLiteral("line one\nline two — “x”"));
    EXPECT_EQ(queryItem(body, QStringLiteral("body")), QStringLiteral("line one\nline two — “x”"));
}

TEST(Support, TheSupportMailLeavesRoomAboveItsVersionLineWhichHasNoBuild)
{
    const QUrl url = Support::supportEmailURL(QStringLiteral("1.4"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(queryItem(url, QStringLiteral("subject")), QStringLiteral("Orvel Support"));
    // The two leading line breaks leave the room for the user's own words above the dash.
    EXPECT_EQ(queryItem(url, QStringLiteral("body")),
              QStringLiteral("\n\n—\nOrvel 1.4, Debian GNU/Linux 12 (bookworm)"));
}

TEST(Support, VersionsAreTrimmedWithDefaultsForMissingValues)
{
    EXPECT_EQ(Support::marketingVersion(QStringLiteral(" 2.0 \n")), QStringLiteral("2.0"));
    // White space alone trims to nothing and so gets the same default as a missing value.
    EXPECT_EQ(Support::marketingVersion(QStringLiteral(" \n")), QStringLiteral("1.0"));
    EXPECT_EQ(Support::marketingVersion(QString()), QStringLiteral("1.0"));
    EXPECT_EQ(Support::bundleBuild(QString()), QStringLiteral("?"));
    EXPECT_EQ(Support::bundleBuild(QStringLiteral(" 57 ")), QStringLiteral("57"));
    EXPECT_EQ(Support::tipJarURL().scheme(), QStringLiteral("https"));
}

TEST(Support, AboutTextsNameOrvelAndItsVersionWithoutABuildNorAnEmptyIcon)
{
    const Support::AboutPanelOptions none = Support::aboutPanelOptions(QStringLiteral("1.4"), QIcon());
    EXPECT_EQ(none.applicationName, QStringLiteral("Orvel"));
    EXPECT_EQ(none.applicationVersion, QStringLiteral("Version 1.4"));
    EXPECT_EQ(none.version, QString());
    // A null QIcon comes back as no icon at all, so a caller need only test the optional.
    EXPECT_FALSE(none.icon);
    EXPECT_FALSE(Support::aboutPanelOptions(QStringLiteral("1.4"), std::nullopt).icon);

}

} // namespace
