/*
 * Tests how a file name is sorted by its extension: into a media category, and into a proxy,
 * sidecar or main role, with patterns that decide which names to skip. The tables feed literals
 * through two small helpers into the static functions, while the standard rule set and a few
 * hand-built ones exercise the instance methods. Hand-built rules give proxy extensions first,
 * then sidecar extensions, then ignore patterns. Role lookup does not tidy the lists it is given,
 * so the cleaning tests and the role tests belong together.
 */
#include "scanning/FileRules.h"
#include "scanning/MediaCategory.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// The text must end in a NUL and hold none inside, since fromUtf16() without a length stops at the
// first one.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Order and duplicates are kept, which the cleaning and equality tests depend on.
QStringList list(std::initializer_list<const char16_t *> items)
{
    QStringList result;
    for (const char16_t *item : items)
        result << s(item);
    return result;
}

} // namespace

TEST(MediaCategory, ClassifiesByExtensionIgnoringCase)
{
    const struct
    {
        const char16_t *extension;
        // Case is ignored, and an empty or unlisted extension falls to `other`. That includes thm,
        // lrv and xml, which the standard FileRules do recognise as sidecars or proxies.
        MediaCategory expected;
    } cases[] = {
        {u"MP4", MediaCategory::video}, {u"360", MediaCategory::video},  {u"Jpeg", MediaCategory::photo},
        {u"ARW", MediaCategory::photo}, {u"bwf", MediaCategory::audio},  {u"", MediaCategory::other},
        {u"jpe", MediaCategory::other}, {u"thm", MediaCategory::other},  {u"lrv", MediaCategory::other},
        {u"xml", MediaCategory::other}, {u"BRAW", MediaCategory::video},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MediaCategory::classify(s(c.extension)), c.expected) << QString::fromUtf16(c.extension).toStdString();

    // The sizes are pinned, so adding or removing an extension means updating the number here too.
    EXPECT_EQ(MediaCategory::videoExtensions().size(), 13);
    EXPECT_EQ(MediaCategory::photoExtensions().size(), 19);
    EXPECT_EQ(MediaCategory::audioExtensions().size(), 8);
    EXPECT_EQ(MediaCategory::ofName(u"DCIM/100/C0001.MP4"), MediaCategory::video);
    // The only dot is in the folder name; README itself has no extension.
    EXPECT_EQ(MediaCategory::ofName(u"DCIM.MP4/README"), MediaCategory::other);
}

TEST(MediaCategory, RawValuesCountTextAndPrimaryMedia)
{
    QStringList raws;
    for (MediaCategory category : MediaCategory::allCases())
        raws << category.rawValue();
    EXPECT_EQ(raws, list({u"video", u"photo", u"audio", u"other"}));
    EXPECT_EQ(MediaCategory::fromRawValue(u"audio"), MediaCategory(MediaCategory::audio));
    // Raw values are matched with their case, unlike extensions.
    EXPECT_FALSE(MediaCategory::fromRawValue(u"Video"));
    EXPECT_EQ(MediaCategory::countText(MediaCategory::photo, 1), s(u"1 photo"));
    // The noun stays singular whatever the count.
    EXPECT_EQ(MediaCategory::countText(MediaCategory::video, 3), s(u"3 video"));
    EXPECT_TRUE(MediaCategory(MediaCategory::photo).isPrimaryMedia());
    EXPECT_FALSE(MediaCategory(MediaCategory::audio).isPrimaryMedia());
}

TEST(FileRules, RolesProxyListFirstAndStoredCaseMatters)
{
    const FileRules &standard = FileRules::standard();
    EXPECT_EQ(standard.role(u"C0001.LRV"), FileRole::proxy);
    EXPECT_EQ(standard.role(u"DCIM/GX010001.THM"), FileRole::sidecar);
    EXPECT_EQ(standard.role(u"clip.xml"), FileRole::sidecar);
    EXPECT_EQ(standard.role(u"C0001.MP4"), FileRole::main);
    EXPECT_EQ(standard.role(u"README"), FileRole::main);
    // A leading dot still starts an extension here, while a name ending in a dot has an empty one
    // and stays main.
    EXPECT_EQ(standard.role(u".xml"), FileRole::sidecar);
    EXPECT_EQ(standard.role(u"C0001."), FileRole::main);

    // An extension in both lists is a proxy, because that list is consulted first.
    const FileRules both{list({u"xml"}), list({u"xml"}), {}};
    EXPECT_EQ(both.role(u"M01.XML"), FileRole::proxy);
    const FileRules upper{list({u"LRV"}), {}, {}};
    // The name's extension is lowercased but the stored one is compared as it stands: "a.LRV"
    // becomes "lrv", which is not "LRV", so an upper-case entry matches nothing.
    EXPECT_EQ(upper.role(u"a.LRV"), FileRole::main);
    EXPECT_EQ(upper.role(u"a.lrv"), FileRole::main);
}

TEST(FileRules, Matches)
{
    // Wildcards also match a slash or a leading dot, brackets are literal, and a backslash makes
    // the star literal. An empty pattern matches nothing, not even an empty name.
    const struct
    {
        const char16_t *name;
        // A pattern such as ".tmp" matches the whole name or its last extension. So ".tar.gz"
        // matches a file of just that name but not "a.tar.gz", whose extension is only "gz".
        const char16_t *pattern;
        bool expected;
    } cases[] = {
        {u"._C0001.MP4", u"._*", true},
        {u".DS_Store", u".ds_store", true},
        {u"x.ds_store", u".DS_Store", true},
        {u"Thumbs.db", u"thumbs.DB", true},
        {u"clip.tmp", u".tmp", true},
        {u"clip.TMP", u".tmp", true},
        {u".tmp", u".tmp", true},
        {u"a.tar.gz", u".tar.gz", false},
        {u".tar.gz", u".tar.gz", true},
        {u"x", u".", false},
        {u"anything", u"", false},
        {u"", u"", false},
        {u"[a]", u"[a]", true},
        {u"a", u"[a]", false},
        {u"a1", u"[a]?", true},
        {u"DCIM/x", u"*", true},
        {u".hidden", u"*", true},
        {u"C0001.MP4", u"c0001.mp?", true},
        {u"Caf\u00e9.mov", u"cafe\u0301.MOV", true}, // canonically equal
        {u"STRASSE.mov", u"stra\u00dfe.mov", false},
        {u"a*b", u"a\\*b", true},
        {u"axb", u"a\\*b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileRules::matches(s(c.name), s(c.pattern)), c.expected)
            << s(c.name).toStdString() << " vs " << s(c.pattern).toStdString();

    const FileRules &standard = FileRules::standard();
    EXPECT_TRUE(standard.isIgnored(s(u".Spotlight-V100")));
    EXPECT_TRUE(standard.isIgnored(s(u"._GX010001.MP4")));
    EXPECT_FALSE(standard.isIgnored(s(u"GX010001.MP4")));
    // Nothing is ignored by default: without patterns even .DS_Store passes.
    EXPECT_FALSE(FileRules{}.isIgnored(s(u".DS_Store")));
}

TEST(FileRules, Cleaning)
{
    const struct
    {
        const char16_t *typed;
        // Outer spaces and tabs go first, then leading stars and dots, then case: "\t*.**.mxf"
        // gives "mxf". An inner dot, space or slash, a line break, a no-break space or an empty
        // remainder gives no value.
        std::optional<QString> expected;
    } extensions[] = {
        {u" .MP4 ", s(u"mp4")}, {u"*.Mov", s(u"mov")},   {u"..mp4", s(u"mp4")}, {u"\t*.**.mxf", s(u"mxf")},
        {u"m?v", s(u"m?v")},    {u"tar.gz", {}},         {u"a b", {}},          {u"a/b", {}},
        {u"", {}},              {u"*", {}},              {u"...", {}},          {u"mp4\n", {}},
        {u"mp4\u00a0", {}},     {u"\u00c9X", s(u"\u00e9x")},
    };
    for (const auto &c : extensions)
        EXPECT_EQ(FileRules::cleanExtension(s(c.typed)), c.expected) << s(c.typed).toStdString();

    EXPECT_EQ(FileRules::cleanExtensions(list({u"MP4", u"mp4", u".mp4", u"x y", u"mov"})), list({u"mp4", u"mov"}));
    // Patterns are trimmed but keep their case, and duplicates are found ignoring case with the
    // first spelling kept. Blank patterns and those with a slash are dropped.
    EXPECT_EQ(FileRules::cleanPatterns(list({u"  ._*", u"._*", u"DCIM/x", u"", u"THUMBS.DB", u"thumbs.db", u" \t "})),
              list({u"._*", u"THUMBS.DB"}));
    EXPECT_EQ(FileRules::cleanPatterns(list({u"x\n"})), list({u"x\n"})); // line breaks stay for the caller to see

    const FileRules &standard = FileRules::standard();
    // These entries have to be lower case for role() to find them.
    EXPECT_EQ(standard.proxyExtensions, list({u"lrv", u"lrf"}));
    EXPECT_EQ(standard.sidecarExtensions, list({u"thm", u"xml", u"srt"}));
    EXPECT_EQ(standard.ignorePatterns, list({u".DS_Store", u"._*", u".Spotlight-V100", u".Trashes", u".fseventsd",
                                             u".TemporaryItems", u"Thumbs.db"}));
}

TEST(FileRules, IgnoresMainMedia)
{
    for (const char16_t *pattern : {u"*.mp4", u"*.MOV", u"C0001*", u"GX01*", u"*", u".mov", u"*.dng", u"?0001.jpg"})
        EXPECT_TRUE(FileRules::ignoresMainMedia(s(pattern))) << s(pattern).toStdString();
    // Audio does not count as main media, so "*.wav" is acceptable, in line with isPrimaryMedia().
    for (const char16_t *pattern : {u"*.thm", u"*.wav", u".DS_Store", u"Thumbs.db", u"DCIM*", u""})
        EXPECT_FALSE(FileRules::ignoresMainMedia(s(pattern))) << s(pattern).toStdString();
}

TEST(FileRules, JsonFormRoundTripsAndRequiresAllKeys)
{
    const FileRules rules{list({u"lrv"}), list({u"thm", u"x/y"}), list({u"._*", u"Caf\u00e9"})};
    // The bytes are compared exactly: slashes and non-ASCII letters stay unescaped, and
    // proxyExtensions comes first. Serialising a QJsonObject would sort the keys and put
    // ignorePatterns first.
    EXPECT_EQ(rules.toJson(), QByteArray(R"({"proxyExtensions":["lrv"],"sidecarExtensions":["thm","x/y"],)"
                                         R"("ignorePatterns":["._*","Café"]})"));
    EXPECT_EQ(FileRules::fromJson(rules.toJson()), rules);
    EXPECT_EQ(FileRules::fromJsonObject(rules.toJsonObject()), rules);

    // Taken as stored: decoding does not clean.
    const auto raw = FileRules::fromJson(
        R"({"ignorePatterns":[" A "],"sidecarExtensions":["THM"],"proxyExtensions":[".LRV"],"extra":1})");
    ASSERT_TRUE(raw);
    // Key order does not matter and the unknown "extra" is skipped.
    EXPECT_EQ(*raw, (FileRules{list({u".LRV"}), list({u"THM"}), list({u" A "})}));

    // One missing key, wrong type or non-text element rejects the whole document; no list is
    // filled in with a default.
    for (const char *bad : {
             R"({"proxyExtensions":[],"sidecarExtensions":[]})",
             R"({"proxyExtensions":[],"sidecarExtensions":[],"ignorePatterns":null})",
             R"({"proxyExtensions":[],"sidecarExtensions":[],"ignorePatterns":"._*"})",
             R"({"proxyExtensions":[1],"sidecarExtensions":[],"ignorePatterns":[]})",
             R"([])",
             "",
         })
        EXPECT_FALSE(FileRules::fromJson(bad)) << bad;
}

TEST(FileRules, EqualityFollowsCanonicalEquivalence)
{
    const FileRules composed{{}, {}, list({u"Caf\u00e9"})};
    const FileRules decomposed{{}, {}, list({u"Cafe\u0301"})};
    EXPECT_EQ(composed, decomposed);
    // Equal rules must hash alike, so the hash has to treat the one-character é and e plus U+0301
    // as the same text.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_NE(composed, (FileRules{{}, {}, list({u"Cafe"})}));
    // List order is part of equality. The parentheses keep the macro from splitting its arguments
    // at the commas inside the braces.
    EXPECT_NE((FileRules{list({u"a", u"b"}), {}, {}}), (FileRules{list({u"b", u"a"}), {}, {}}));
}
