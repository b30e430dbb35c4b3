/*
 * Checks how SidecarMatcher pairs companion files with the main files of a card. Each row of the
 * large table turns a list of relative paths into clips, runs the matcher with the standard file
 * rules and flattens the result into lines of text, so that one list comparison covers pairing,
 * suffix, role and order. The flattening also cross-checks the two dictionaries of the result and
 * adds a line when they differ, which fails the row. A second table tests the recognition of Sony
 * suffixes alone.
 */
#include "engine/SidecarMatcher.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Keeps the order of the paths, which matters: when two main files share a stem, the first one
// listed gets the companion.
QList<Clip> clips(const QStringList &paths)
{
    QList<Clip> result;
    for (const QString &path : paths)
        result << Clip{QStringLiteral("/card/") + path, path, 1, std::nullopt, std::nullopt};
    return result;
}

// "companion > main suffix role" per matched companion, companions in the matcher's order under their main file,
// main files in code-point order; and a check that both dictionaries agree.
QStringList describe(const SidecarMatcher::Result &result)
{
    // Sorted here because the order of a dictionary's keys is not what these tests are about; the
    // companions under each key are left unsorted, so their order is tested.
    QStringList mains = result.sidecars.keys();
    std::sort(mains.begin(), mains.end());
    QStringList lines;
    qsizetype companions = 0;
    for (const QString &main : mains) {
        for (const SidecarMatcher::Sidecar &sidecar : result.sidecars.value(main)) {
            // An empty suffix still leaves the spaces on both sides of it, hence the double space
            // in expected lines such as "C0001.XML > C0001.MP4  sidecar".
            lines << sidecar.file.relativePath + QStringLiteral(" > ") + main + u' ' + sidecar.suffix + u' '
                         + sidecar.role.rawValue();
            // Looks the pair up in the opposite direction, from companion to main file; a missing
            // entry shows up here as well, as it cannot equal the main file's path.
            if (result.primaryOf.value(sidecar.file.relativePath) != main)
                lines << QStringLiteral("primaryOf disagrees for ") + sidecar.file.relativePath;
            ++companions;
        }
    }
    // The loop only looks up companions found in sidecars, so the count is what reveals a
    // primaryOf entry without a counterpart there.
    if (companions != result.primaryOf.size())
        lines << QStringLiteral("primaryOf has extra entries");
    return lines;
}

TEST(SidecarMatcher, MatchesCompanionsToTheirMainFiles)
{
    struct Case { const char *what; std::vector<const char *> files, expected; };
    const auto list = [](const std::vector<const char *> &texts) {
        QStringList result;
        for (const char *text : texts)
            result << QString::fromUtf8(text);
        return result;
    };
    // A row with no expected lines means that nothing may be paired. In the row with GL01M01.LRV,
    // taking off the suffix M01 leaves GL01, which no main file has; the whole stem is then tried
    // with GX in place of GL and finds GX01M01.MP4. The suffix is therefore empty in the expected
    // line.
    const Case cases[] = {
        {"same stem", {"C0001.MP4", "C0001.XML"}, {"C0001.XML > C0001.MP4  sidecar"}},
        {"Sony suffix as written", {"C0001.MP4", "C0001M01.XML", "c0001m02.xml"},
         {"C0001M01.XML > C0001.MP4 M01 sidecar", "c0001m02.xml > C0001.MP4 m02 sidecar"}},
        {"GoPro proxy, GX before GH", {"GH010034.MP4", "GX010034.MP4", "GL010034.LRV", "gl010034.thm"},
         {"GL010034.LRV > GX010034.MP4  proxy", "gl010034.thm > GX010034.MP4  sidecar"}},
        {"GoPro proxy of a GH video", {"GH010035.MP4", "GL010035.LRV"}, {"GL010035.LRV > GH010035.MP4  proxy"}},
        {"case-blind", {"clip.mp4", "CLIP.XMP"}, {"CLIP.XMP > clip.mp4  main"}},
        {"never across folders", {"A/C0001.XML", "B/C0001.MP4"}, {}},
        {"same folder below the root", {"DCIM/100/C0001.MP4", "dcim/100/c0001.xml"},
         {"dcim/100/c0001.xml > DCIM/100/C0001.MP4  sidecar"}},
        {"nothing to match", {"C0001.MP4", "C0002.XML", "M01.XML"}, {}},
        // A "|" is as good a character in a name as any other: it never joins a folder to a stem.
        {"a bar in a folder name", {"a|b/c.MP4", "a/b|c.XML"}, {}},
        {"a bar in a stem", {"a/b|c.MP4", "a|b/c.XML"}, {}},
        {"bars matched within one folder", {"a|b/c|d.MP4", "a|b/c|d.XML"}, {"a|b/c|d.XML > a|b/c|d.MP4  sidecar"}},
        {"separate audio and a file without an extension", {"C0001.MP4", "C0001.WAV", "C0001"},
         {"C0001 > C0001.MP4  main", "C0001.WAV > C0001.MP4  main"}},
        {"first main file wins a shared stem", {"C0001.MOV", "C0001.JPG", "C0001.XML"},
         {"C0001.XML > C0001.MOV  sidecar"}},
        {"in the other order", {"C0001.JPG", "C0001.MOV", "C0001.XML"}, {"C0001.XML > C0001.JPG  sidecar"}},
        {"companions in code-point order", {"C0001.XML", "C0001.THM", "C0001M01.XML", "C0001.MP4", "C0001.LRV"},
         {"C0001.LRV > C0001.MP4  proxy", "C0001.THM > C0001.MP4  sidecar", "C0001.XML > C0001.MP4  sidecar",
          "C0001M01.XML > C0001.MP4 M01 sidecar"}},
        {"Sony base matches nothing, GoPro still tried on the whole stem", {"GX01M01.MP4", "GL01M01.LRV"},
         {"GL01M01.LRV > GX01M01.MP4  proxy"}},
        {"a proxy video is never a main file", {"C0001.LRV", "C0001.XML"}, {}},
        {"too short for GoPro", {"GX.MP4", "GL.LRV"}, {}},
        {"no files", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(SidecarMatcher::match(clips(list(c.files)), FileRules::standard())), list(c.expected));
    }
}

TEST(SidecarMatcher, SonySuffixCountsUserPerceivedCharacters)
{
    struct Case { QString stem; std::optional<QString> suffix; };
    // The suffix is an M of either case and two ASCII digits, returned as written, with at least
    // one character before it: "AM01" has one, "M01" has none.
    const Case cases[] = {
        {QStringLiteral("C0001M01"), QStringLiteral("M01")},
        {QStringLiteral("c0001m07"), QStringLiteral("m07")},
        {QStringLiteral("AM01"), QStringLiteral("M01")},
        {QStringLiteral("M01"), std::nullopt},
        {QStringLiteral("C0001M1A"), std::nullopt},
        {QStringLiteral("C0001N01"), std::nullopt},
        {QStringLiteral("C0001M\uFF10\uFF11"), std::nullopt}, // full-width digits are not ASCII digits
        // An accent joins the character before it: the last character is then no digit.
        {QStringLiteral("e\u0301M01"), QStringLiteral("M01")},
        {QStringLiteral("C0001M01\u0301"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidecarMatcher::sonySuffix(c.stem), c.suffix) << qPrintable(c.stem);
}

} // namespace
