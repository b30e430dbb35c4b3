/*
 * Checks, as tables of input and expected output, how QuickDump takes the project and shoot tokens
 * out of a naming template. strip works on a single name and tidies the separators left behind;
 * folderTemplate gives the same result for each part of a path split at slashes. A failing row
 * prints its input, since the rows carry no names.
 */
#include "engine/QuickDump.h"

#include <gtest/gtest.h>

TEST(QuickDump, Strip)
{
    struct Case
    {
        QString in, out;
    };
    // A removed token takes the separator after it along, not the one before: "A{project}_B" gives
    // "AB", while "A_{project}B" keeps its underscore. Separators left at either end go too, even
    // when no token was removed, as in "_{date}_". Token names match whatever their case, padding
    // or ":3" option, but only whole: "{projects}" stays, and so does a token whose brace is never
    // closed.
    const Case cases[] = {
        {QStringLiteral("{date}_{project}_{seq}"), QStringLiteral("{date}_{seq}")},
        {QStringLiteral("{date}_{project}_{camera}_{seq}"), QStringLiteral("{date}_{camera}_{seq}")},
        {QStringLiteral("{original}"), QStringLiteral("{original}")},
        {QStringLiteral("{project}"), QString()},
        {QStringLiteral("{project}_{date}"), QStringLiteral("{date}")},
        {QStringLiteral("{date}-{project}"), QStringLiteral("{date}")},
        {QStringLiteral("{date} - {project}"), QStringLiteral("{date}")},
        {QStringLiteral("A_{project}_B"), QStringLiteral("A_B")},
        {QStringLiteral("A{project}_B"), QStringLiteral("AB")},
        {QStringLiteral("A_{project}B"), QStringLiteral("A_B")},
        {QStringLiteral("{Project:3}_{date}"), QStringLiteral("{date}")},
        {QStringLiteral("{ shoot }_{date}"), QStringLiteral("{date}")},
        {QStringLiteral("{SHOOT}_{date}"), QStringLiteral("{date}")},
        {QStringLiteral("{:project}_{date}"), QStringLiteral("{date}")},
        {QStringLiteral("{projects}_{date}"), QStringLiteral("{projects}_{date}")},
        {QStringLiteral("{project}_{project}_{date}"), QStringLiteral("{date}")},
        {QStringLiteral("_{date}_"), QStringLiteral("{date}")},
        {QStringLiteral(".{date}"), QStringLiteral("{date}")},
        {QStringLiteral("{date}.{project}"), QStringLiteral("{date}")},
        {QStringLiteral("{date"), QStringLiteral("{date")},
        {QStringLiteral("{date}_{project"), QStringLiteral("{date}_{project")},
        {QStringLiteral("Café_{project}_é\u0301"), QStringLiteral("Café_é\u0301")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickDump::strip(c.in), c.out) << c.in.toStdString();
}

TEST(QuickDump, FolderTemplate)
{
    struct Case
    {
        QString in, out;
    };
    // A part left empty disappears with its slash, so no result starts or ends with one or holds
    // two in a row.
    const Case cases[] = {
        {QStringLiteral("{date}/{project}"), QStringLiteral("{date}")},
        {QStringLiteral("{project}/{date}/{camera}"), QStringLiteral("{date}/{camera}")},
        {QStringLiteral("{date}_{project}/{camera}"), QStringLiteral("{date}/{camera}")},
        {QStringLiteral("{project}"), QString()},
        {QString(), QString()},
        {QStringLiteral("{date}//{project}"), QStringLiteral("{date}")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickDump::folderTemplate(c.in), c.out) << c.in.toStdString();
}
