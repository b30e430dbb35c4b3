/*
 * Pins down two sets of naming rules: how free text becomes one path component, and how a file
 * extension becomes a folder name. Table rows pair an input with its exact result. The loops use
 * EXPECT macros and stream the input, so one bad row is named and the others still run.
 */
#include "scanning/FormatFolder.h"
#include "scanning/NameRules.h"

#include <gtest/gtest.h>

TEST(NameRules, SafeComponent)
{
    struct Case
    {
        QString in, out;
    };
    // Leading spaces and dots go together until neither comes first, but a trailing dot stays. A
    // tab turns into a dash instead of being trimmed, so the dot in "\t." is no longer leading and
    // survives.
    const Case cases[] = {
        {QStringLiteral("a/b:c"), QStringLiteral("a-b-c")},
        {QStringLiteral("  ..hidden  "), QStringLiteral("hidden")},
        {QStringLiteral("\\*?\"<>|"), QStringLiteral("-------")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a-b-c")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a-b")},   // one character, one dash
        {QStringLiteral("x/\u0301y"), QStringLiteral("x-y")}, // a mark cannot smuggle a slash through
        {QStringLiteral("\u00A0Trip\u3000"), QStringLiteral("Trip")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("..."), QString()},
        {QStringLiteral("\t."), QStringLiteral("-.")},
        // Trimming must not uncover a dot: the name would be hidden.
        {QStringLiteral(". .x"), QStringLiteral("x")},
        {QStringLiteral(" . . .x."), QStringLiteral("x.")},
        {QStringLiteral("Café 2"), QStringLiteral("Café 2")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameRules::safeComponent(c.in), c.out) << c.in.toStdString();
}

TEST(NameRules, CharacterClasses)
{
    EXPECT_EQ(NameRules::illegalCharacters(), QStringLiteral(":\\*?\"<>|"));
    // The slash is outside this class, yet safeComponent replaces it, so isIllegal alone does not
    // tell whether a character is kept.
    EXPECT_FALSE(NameRules::isIllegal(U'/'));
    EXPECT_TRUE(NameRules::isControl(U'\n'));
    EXPECT_TRUE(NameRules::isControl(U'\u200D'));
    EXPECT_TRUE(NameRules::isControl(U'\U000E0001')); // a format character outside the basic plane
    EXPECT_FALSE(NameRules::isControl(U'a'));
}

TEST(FormatFolder, NameForExtension)
{
    struct Case
    {
        QString extension;
        // Holds nullopt when cleaning leaves no name, as for "..." or a single space.
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {QStringLiteral("mp4"), QStringLiteral("MP4")},
        {QStringLiteral("JPEG"), QStringLiteral("JPG")},
        {QStringLiteral("jpe"), QStringLiteral("JPG")},
        {QStringLiteral("jpg"), QStringLiteral("JPG")},
        {QStringLiteral("tiff"), QStringLiteral("TIF")},
        {QStringLiteral("TIFF"), QStringLiteral("TIF")},
        {QStringLiteral("heic"), QStringLiteral("HEIC")},
        {QStringLiteral("heif"), QStringLiteral("HEIF")},
        {QStringLiteral("braw"), QStringLiteral("BRAW")},
        {QStringLiteral("straße"), QStringLiteral("STRASSE")},
        {QStringLiteral("a:b"), QStringLiteral("A-B")},
        {QString(), std::nullopt},
        {QStringLiteral("..."), std::nullopt},
        {QStringLiteral(" "), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFolder::name(c.extension), c.folder) << c.extension.toStdString();
    // The table folds three spellings into another name: jpeg, jpe and tiff. Another alias needs
    // this count raised.
    EXPECT_EQ(FormatFolder::aliases().size(), 3);
}
