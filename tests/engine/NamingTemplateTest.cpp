/*
 * Pins down how naming templates are parsed: which texts give which issues, in which order, and
 * which parts and levels come out of the accepted ones. The first tables run each text through
 * NamingTemplate::parse together with a kind, because the same text can be fine for a folder and
 * wrong for a file. The small helpers above the tests build the expected messages and parts, so
 * that a table row stays close to the template it describes. The later tests cover token lookup,
 * template pairs, the presets and the rewriting of an old token.
 */
#include "engine/NamingTemplate.h"
#include "engine/NamingTemplates.h"
#include "engine/TemplateMigration.h"

#include <gtest/gtest.h>

namespace {

using Kind = NamingTemplate::Kind;
using Severity = TemplateIssue::Severity;

// Whole messages are compared, so any change of wording fails the table below, even a straight
// quote in place of a curly one.
const QString emptyFile = QStringLiteral("The file name can’t be empty.");
const QString emptyLevel = QStringLiteral("A folder level is empty. Check for “//” or a “/” at the start or end.");
const QString missingClose = QStringLiteral("A “{” is missing its closing “}”.");
const QString unmatched = QStringLiteral("There’s a “}” without a matching “{”.");
const QString emptyToken = QStringLiteral("“{}” is an empty token. Pick one from the list below.");
const QString onlySeqNumber = QStringLiteral("Only {seq} can take a number, like {seq:3}.");
const QString seqNumber = QStringLiteral("{seq:…} needs a number from 1 to 9, like {seq:3}.");
const QString seqInFolder = QStringLiteral("{seq} only works in the file name.");
const QString slash = QStringLiteral("“/” isn’t allowed in the file name. Use the folder structure for folders.");
const QString controls = QStringLiteral("Names can’t contain tabs or line breaks.");
const QString leadingDot = QStringLiteral("Names can’t start with “.” — the file or folder would be hidden.");
const QString seqTwice = QStringLiteral("Use {seq} only once.");
// Expected as a warning: a file template whose only issue is this one still parses.
const QString noSeq = QStringLiteral("Without {seq} or {original}, files that would get the same name get “_2”, “_3”… added.");

// Each illegal character gets one message however often it occurs, so "a:b:c" is expected to give
// a single one for ":".
QString illegal(const QString &character)
{
    return u"“" + character + u"” isn’t allowed in file or folder names.";
}

// Keeps the order of the issues, so that comparing the lists also checks the order in which they
// are reported.
QStringList messages(const QList<TemplateIssue> &issues)
{
    QStringList list;
    for (const TemplateIssue &issue : issues)
        list.append(issue.message);
    return list;
}

// The text must end in a null character, since no length is passed on.
TemplatePart lit(const char16_t *text)
{
    return TemplatePart::literal(QString::fromUtf16(text));
}

// Without a second argument the padding is nullopt, which is how a token without a number has to
// come out of the parser.
TemplatePart tok(TemplateToken token, std::optional<int> padding = std::nullopt)
{
    return TemplatePart::tokenPart(token, padding);
}

} // namespace

// Every row gives the full list of issues, so an extra one fails as well as a lost one. A repeated
// cause counts once: "/{date}//{project}/" has three empty levels but one message.
TEST(NamingTemplate, IssuesAreExactInScanOrderAndOnce)
{
    struct Case
    {
        // Passed to the parser untrimmed. Spaces and tabs at the ends are harmless, but a line
        // break there is not: "\t{date}\t" has no issues while "{date}\n" is refused.
        QString text;
        // Decides which rules apply. An empty text is an error for a file but valid for a folder,
        // and "/" separates levels in a folder but is refused in a file name.
        Kind kind;
        // Order matters here. In ".a:{date}" the colon is reported before the leading dot,
        // although the dot comes first in the text.
        QStringList issues;
    };
    // A bad number takes precedence over the other checks on {seq}. "{seq:0}" as a file gives
    // seqNumber and then noSeq, because the broken token does not count as a sequence; with
    // {original} beside it only seqNumber is left. "{seq:12}" in a folder gives seqNumber alone,
    // without the message that {seq} belongs in the file name. The row with twenty nines makes
    // sure that a number too large for an integer ends in the same message.
    const Case cases[] = {
        {QString(), Kind::file, {emptyFile}},
        {QStringLiteral(" \t "), Kind::file, {emptyFile}},
        {QString(), Kind::folder, {}},
        {QStringLiteral("/{date}//{project}/"), Kind::folder, {emptyLevel}},
        {QStringLiteral("{date}/ /{seq}"), Kind::folder, {emptyLevel, seqInFolder}},
        {QStringLiteral("{date}_{seq:3}"), Kind::file, {}},
        {QStringLiteral("{seq:0}"), Kind::file, {seqNumber, noSeq}},
        {QStringLiteral("{seq:10}_{original}"), Kind::file, {seqNumber}},
        {QStringLiteral("{seq:}_{original}"), Kind::file, {seqNumber}},
        {QStringLiteral("{seq:x}_{original}"), Kind::file, {seqNumber}},
        {QStringLiteral("{seq:3:4}_{original}"), Kind::file, {seqNumber}},
        {QStringLiteral("{seq:99999999999999999999}_{original}"), Kind::file, {seqNumber}},
        {QStringLiteral("{date:3}_{seq}"), Kind::file, {onlySeqNumber}},
        {QStringLiteral("{seq}"), Kind::folder, {seqInFolder}},
        {QStringLiteral("{seq:12}"), Kind::folder, {seqNumber}},
        {QStringLiteral("{seq:0}"), Kind::folder, {seqNumber}},
        {QStringLiteral("{foo}_{seq}"), Kind::file, {QStringLiteral("{foo} isn’t a known token.")}},
        {QStringLiteral("{ Foo :2}_{seq}"), Kind::file, {QStringLiteral("{ Foo } isn’t a known token.")}},
        {QStringLiteral("{my token}"), Kind::folder, {QStringLiteral("{my token} isn’t a known token.")}},
        {QStringLiteral("{}_{seq}"), Kind::file, {emptyToken}},
        {QStringLiteral("{ }_{seq}"), Kind::file, {emptyToken}},
        {QStringLiteral("{:3}_{seq}"), Kind::file, {emptyToken}},
        {QStringLiteral("{date"), Kind::folder, {missingClose}},
        {QStringLiteral("{a{b}"), Kind::folder, {missingClose}},
        {QStringLiteral("{{date}}"), Kind::folder, {missingClose, unmatched}},
        {QStringLiteral("date}"), Kind::folder, {unmatched}},
        {QStringLiteral("a:b:c"), Kind::folder, {illegal(QStringLiteral(":"))}},
        {QStringLiteral("a\\b*c?d\"e<f>g|h"), Kind::folder,
         {illegal(QStringLiteral("\\")), illegal(QStringLiteral("*")), illegal(QStringLiteral("?")),
          illegal(QStringLiteral("\"")), illegal(QStringLiteral("<")), illegal(QStringLiteral(">")),
          illegal(QStringLiteral("|"))}},
        {QStringLiteral("a\tb"), Kind::folder, {controls}},
        {QStringLiteral("\t{date}\t"), Kind::folder, {}},
        {QStringLiteral("{date}\n"), Kind::folder, {controls}},
        {QStringLiteral("a\u200Bb"), Kind::folder, {controls}},
        {QStringLiteral(".{date}"), Kind::folder, {leadingDot}},
        {QStringLiteral("{date}/ .x"), Kind::folder, {leadingDot}},
        {QStringLiteral("{date}.x"), Kind::folder, {}},
        {QStringLiteral("{original}"), Kind::file, {}},
        {QStringLiteral("{date}/{seq}"), Kind::file, {slash}},
        {QStringLiteral("{date}_{seq}_{seq}"), Kind::file, {seqTwice}},
        {QStringLiteral("{date}"), Kind::file, {noSeq}},
        // Character checks of a literal run are reported when the run ends, so after the token error before it.
        {QStringLiteral("a:b{foo}c"), Kind::folder, {QStringLiteral("{foo} isn’t a known token."),
                                                     illegal(QStringLiteral(":"))}},
        {QStringLiteral("a:b{date}.c:"), Kind::folder, {illegal(QStringLiteral(":"))}},
        {QStringLiteral(".a:{date}"), Kind::folder, {illegal(QStringLiteral(":")), leadingDot}},
    };
    for (const Case &c : cases) {
        const NamingTemplate::ParseResult result = NamingTemplate::parse(c.text, c.kind);
        EXPECT_EQ(messages(result.issues), c.issues) << c.text.toStdString();
        const bool hasError = std::any_of(result.issues.cbegin(), result.issues.cend(),
                                          [](const TemplateIssue &i) { return i.severity == Severity::error; });
        // A template must come out exactly when no issue is an error. This lets a caller go by the
        // parsed value alone: "{date}" as a file has an issue and still yields a template.
        EXPECT_EQ(result.parsed.has_value(), !hasError) << c.text.toStdString();
    }
}

TEST(NamingTemplate, OnlyTheMissingSeqIsAWarning)
{
    const auto result = NamingTemplate::parse(QStringLiteral("{date}"), Kind::file);
    ASSERT_TRUE(result.parsed);
    // front() below needs a list that is not empty, and a size of exactly 1 also shows that no
    // other issue comes with the warning.
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues.front().severity, Severity::warning);
}

// Looks inside accepted templates. The outer list has one entry per folder level and the inner one
// holds the literals and tokens of that level in order; a file template has a single level, and an
// empty folder text has none.
TEST(NamingTemplate, PartsAndLevels)
{
    struct Case
    {
        QString text;
        Kind kind;
        // The text as typed, with only its ends trimmed, which includes the no-break and
        // ideographic spaces of the last row. Letter case, inner spaces and "{shoot}" stay in it,
        // even though the parts beside it are already resolved to date and project.
        QString raw;
        // Token names are matched without regard to case or surrounding spaces, and "{shoot}"
        // yields the project token.
        QList<TemplateLevel> components;
    };
    // The padding is read by value, so "{seq:+3}" and "{seq: 03 }" both give 3.
    const Case cases[] = {
        {QStringLiteral("  {date}/{project}  "), Kind::folder, QStringLiteral("{date}/{project}"),
         {{tok(TemplateToken::date)}, {tok(TemplateToken::project)}}},
        {QString(), Kind::folder, QString(), {}},
        {QStringLiteral("{date}_{seq:3}"), Kind::file, QStringLiteral("{date}_{seq:3}"),
         {{tok(TemplateToken::date), lit(u"_"), tok(TemplateToken::seq, 3)}}},
        {QStringLiteral("{seq:+3}"), Kind::file, QStringLiteral("{seq:+3}"), {{tok(TemplateToken::seq, 3)}}},
        {QStringLiteral("{seq: 03 }"), Kind::file, QStringLiteral("{seq: 03 }"), {{tok(TemplateToken::seq, 3)}}},
        {QStringLiteral("{DATE}/{ Date }/{shoot}/{Shoot}"), Kind::folder, QStringLiteral("{DATE}/{ Date }/{shoot}/{Shoot}"),
         {{tok(TemplateToken::date)}, {tok(TemplateToken::date)}, {tok(TemplateToken::project)},
          {tok(TemplateToken::project)}}},
        // Levels are parsed untrimmed; tokens may sit side by side; a literal run is one part.
        {QStringLiteral("Shoot {date}{camera} / x y"), Kind::folder, QStringLiteral("Shoot {date}{camera} / x y"),
         {{lit(u"Shoot "), tok(TemplateToken::date), tok(TemplateToken::camera), lit(u" ")}, {lit(u" x y")}}},
        {QStringLiteral("\u00A0{date}\u3000"), Kind::folder, QStringLiteral("{date}"), {{tok(TemplateToken::date)}}},
    };
    for (const Case &c : cases) {
        const auto result = NamingTemplate::parse(c.text, c.kind);
        // Ends the whole test at the first text that does not parse, because the lines below
        // dereference the result.
        ASSERT_TRUE(result.parsed) << c.text.toStdString();
        EXPECT_EQ(result.parsed->kind, c.kind);
        EXPECT_EQ(result.parsed->raw, c.raw) << c.text.toStdString();
        EXPECT_EQ(result.parsed->components, c.components) << c.text.toStdString();
    }
}

// Equality has to take in the padding, otherwise the table above could not notice a lost or wrong
// number. The last check keeps the literal text "date" apart from the token of that name.
TEST(NamingTemplate, PaddingTellsSeqTokensApart)
{
    EXPECT_NE(tok(TemplateToken::seq), tok(TemplateToken::seq, 4));
    EXPECT_NE(tok(TemplateToken::seq, 3), tok(TemplateToken::seq, 4));
    EXPECT_EQ(tok(TemplateToken::seq, 3), tok(TemplateToken::seq, 3));
    EXPECT_NE(lit(u"date"), tok(TemplateToken::date));
}

TEST(TemplateToken, NamesSummariesAndLookup)
{
    const QList<TemplateToken> &all = TemplateTokens::allCases();
    ASSERT_EQ(all.size(), 12);
    QStringList names;
    for (TemplateToken token : all)
        names.append(TemplateTokens::rawValue(token));
    // Joining the names checks spelling and order at once, so adding or moving a token means
    // changing this text, and adding one also the count above.
    EXPECT_EQ(names.join(u','), QStringLiteral("project,camera,date,year,month,day,time,type,card,original,seq,ext"));
    EXPECT_EQ(TemplateTokens::summary(TemplateToken::seq), QStringLiteral("Sequence number (0001); {seq:3} for 001"));
    EXPECT_EQ(TemplateTokens::summary(TemplateToken::card), QStringLiteral("Card (volume) name"));
    EXPECT_EQ(TemplateTokens::fromRawValue(QStringLiteral("date")), TemplateToken::date);
    EXPECT_EQ(TemplateTokens::fromRawValue(QStringLiteral("project")), TemplateToken::project);
    // The lookup is exact: no case folding, no trimming and no old names. The parser does accept
    // "{ Date }" and "{shoot}", so that tolerance must not be expected from this function.
    EXPECT_FALSE(TemplateTokens::fromRawValue(QStringLiteral("Date")));
    EXPECT_FALSE(TemplateTokens::fromRawValue(QStringLiteral(" date")));
    EXPECT_FALSE(TemplateTokens::fromRawValue(QStringLiteral("shoot")));
}

// A pair exists only if both texts parse. The first line fails because of its file template, the
// second because of its folder template.
TEST(NamingTemplates, PairsPresetsAndStandard)
{
    EXPECT_FALSE(NamingTemplates::make(QStringLiteral("{date}"), QStringLiteral("{date}_{seq}_{seq}")));
    EXPECT_FALSE(NamingTemplates::make(QStringLiteral("{date}//x"), QStringLiteral("{seq}")));
    // The missing {seq} is only a warning, so it does not prevent the pair.
    EXPECT_TRUE(NamingTemplates::make(QStringLiteral("{date}"), QStringLiteral("{date}")));

    const NamingTemplates &standard = NamingTemplates::standard();
    EXPECT_EQ(standard.folder.raw, QStringLiteral("{date}/{project}"));
    EXPECT_EQ(standard.file.raw, QStringLiteral("{date}_{project}_{seq}"));

    const QList<NamingPreset> &presets = NamingPreset::all();
    QStringList names;
    for (const NamingPreset &preset : presets) {
        names.append(preset.name);
        const auto folder = NamingTemplate::parse(preset.folder, Kind::folder);
        const auto file = NamingTemplate::parse(preset.file, Kind::file);
        // Presets are held to more than parsing, as not even a warning is allowed. A file preset
        // therefore has to contain {seq} or {original}.
        EXPECT_TRUE(folder.parsed && folder.issues.isEmpty()) << preset.name.toStdString();
        EXPECT_TRUE(file.parsed && file.issues.isEmpty()) << preset.name.toStdString();
    }
    // The order is checked too, and the two lines after this one depend on it: index 1 is "Project
    // / Date / Camera" and the last preset is "Flat".
    EXPECT_EQ(names, (QStringList{QStringLiteral("Date / Project"), QStringLiteral("Project / Date / Camera"),
                                  QStringLiteral("Project / Type / Date"), QStringLiteral("Year / Month / Day"),
                                  QStringLiteral("Date / Project, Original Names"), QStringLiteral("Flat")}));
    EXPECT_EQ(presets.at(1).file, QStringLiteral("{date}_{project}_{camera}_{seq}"));
    // An empty folder template is valid and means that the template adds no levels.
    EXPECT_TRUE(presets.back().folder.isEmpty());
}

// The old token {shoot} turns into {project} in any letter case and with spaces inside the braces.
// Where this puts two {project} next to each other they are merged into one, but a text without
// the old token comes back unchanged even if it repeats {project}.
TEST(TemplateMigration, RewritesOnlyTheOldToken)
{
    struct Case
    {
        QString text;
        Kind kind;
        QString migrated;
    };
    // In a folder the neighbours are adjacent levels, so a {date} level between two projects keeps
    // both. In a file name nothing, or a single "_" or "-", may stand between them:
    // "{Shoot}_{project}-{project}" shrinks in two steps to "{project}", while the double
    // underscore in "{shoot}__{project}" keeps both tokens.
    const Case cases[] = {
        {QStringLiteral("{shoot}/{project}/{date}"), Kind::folder, QStringLiteral("{project}/{date}")},
        {QStringLiteral("{ shoot }/{date}"), Kind::folder, QStringLiteral("{project}/{date}")},
        {QStringLiteral("{shoot}/ {project} /{date}"), Kind::folder, QStringLiteral("{project}/{date}")},
        {QStringLiteral("{project}/{project}"), Kind::folder, QStringLiteral("{project}/{project}")},
        {QStringLiteral("{date}/{SHOOT}/{date}/{project}"), Kind::folder, QStringLiteral("{date}/{project}/{date}/{project}")},
        {QStringLiteral("{date}_{SHOOT}_{project}"), Kind::file, QStringLiteral("{date}_{project}")},
        {QStringLiteral("{shoot}{project}"), Kind::file, QStringLiteral("{project}")},
        {QStringLiteral("{Shoot}_{project}-{project}"), Kind::file, QStringLiteral("{project}")},
        {QStringLiteral("{project}_{project}"), Kind::file, QStringLiteral("{project}_{project}")},
        {QStringLiteral("{shoot}__{project}"), Kind::file, QStringLiteral("{project}__{project}")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateMigration::migrate(c.text, c.kind), c.migrated) << c.text.toStdString();
}
