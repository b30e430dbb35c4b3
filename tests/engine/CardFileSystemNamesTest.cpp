/*
 * Checks how a card's file system is recognised from two optional strings, its type and its
 * descriptive name, and how a wished volume name is turned into one that exFAT or FAT takes. Each
 * test walks a table of inputs and expected results, so a new rule is one more row. No card or
 * mount is needed, since the calls work on strings alone.
 */
#include "engine/CardFileSystem.h"

#include <gtest/gtest.h>

namespace {

std::optional<QString> opt(const char *text)
{
    // A null entry in a table becomes an absent value, which is not the same as an empty string.
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

TEST(CardFileSystem, DetectsTheFileSystemsOrvelErases)
{
    struct Case
    {
        const char *type;
        const char *name;
        std::optional<CardFileSystem::Kind> expected;
    };
    // The type alone settles exFAT, in either case. For msdos and vfat the name picks the FAT
    // width: a missing name counts as FAT32, while FAT12 is turned down.
    const Case cases[] = {
        {"exfat", "exFAT", CardFileSystem::exFAT},
        {"EXFAT", nullptr, CardFileSystem::exFAT},
        {"msdos", "MS-DOS FAT32", CardFileSystem::fat32},
        {"msdos", "MS-DOS FAT16", CardFileSystem::fat16},
        {"msdos", "MS-DOS FAT12", std::nullopt},
        {"msdos", nullptr, CardFileSystem::fat32},
        {"vfat", "FAT32", CardFileSystem::fat32},
        {"vfat", "FAT16", CardFileSystem::fat16},
        {"vfat", "FAT12", std::nullopt},
        {"vfat", nullptr, CardFileSystem::fat32},
        {"apfs", "APFS", std::nullopt},
        {"ntfs", "NTFS", std::nullopt},
        {"ext4", nullptr, std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto detected = CardFileSystem::detect(opt(c.type), opt(c.name));
        const auto kind = detected ? std::optional(detected->kind) : std::nullopt;
        EXPECT_EQ(kind, c.expected) << c.type << " / " << (c.name ? c.name : "-");
    }
}

TEST(CardFileSystem, ExFATNamesDropForbiddenCharactersAndFitElevenUnits)
{
    // Trimming has to follow the cut too: "ABCDEFGHIJ  K" cut to eleven units ends in a space,
    // which then goes, leaving ten letters.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("My:Card*2024"), QStringLiteral("MyCard2024")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("ABCDEFGHIJK")},
        {QStringLiteral("\"*/:<>?\\|"), QStringLiteral("Untitled")},
        {QStringLiteral("    "), QStringLiteral("Untitled")},
        {QString(), QStringLiteral("Untitled")},
        {QStringLiteral("ABCDEFGHIJ  K"), QStringLiteral("ABCDEFGHIJ")},
        {QStringLiteral("  Tab\tCard\u200B\u0007 "), QStringLiteral("TabCard")},
        // A character outside the first plane takes two units and is never split.
        {QStringLiteral("ABCDEFGHIJ\U0001F4F7"), QStringLiteral("ABCDEFGHIJ")},
        {QStringLiteral("Cafe\u0301 Caméra"), QStringLiteral("Cafe\u0301 Camér")},
    };
    for (const auto &[wished, expected] : cases)
        EXPECT_EQ(CardFileSystem::exFATName(wished), expected) << wished.toStdString();
}

TEST(CardFileSystem, FatNamesAreUpperCaseAsciiOfElevenCharacters)
{
    // A decomposed Ü loses its U along with the accent, just as the composed letter is dropped
    // whole. The dot goes before the length is measured, so "my card.2024" keeps its last digit.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("my card.2024"), QStringLiteral("MY CARD2024")},
        {QStringLiteral("Ümlaut"), QStringLiteral("MLAUT")},
        {QStringLiteral("U\u0308mlaut"), QStringLiteral("MLAUT")},
        {QStringLiteral("straße"), QStringLiteral("STRASSE")},
        {QStringLiteral("a.b.c"), QStringLiteral("ABC")},
        {QStringLiteral("***"), QStringLiteral("UNTITLED")},
        {QString(), QStringLiteral("UNTITLED")},
        {QStringLiteral("abcdefghij  k"), QStringLiteral("ABCDEFGHIJ")},
        {QStringLiteral("a\r\nb+c=d[e]"), QStringLiteral("ABCDE")},
    };
    for (const auto &[wished, expected] : cases)
        EXPECT_EQ(CardFileSystem::fatName(wished), expected) << wished.toStdString();
}
