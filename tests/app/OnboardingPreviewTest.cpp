/*
 * Checks the path from a template to the preview tree: splitting template text into literal and
 * token pieces, planning the sample clips with a draft, and turning planned files into rows. The
 * rows are flattened to short strings so a whole tree can be compared at once. The last test joins
 * the steps, feeding a plan made from the samples into the tree, including the empty plan that an
 * invalid template gives.
 */
#include "app/onboarding/OnboardingSamples.h"
#include "app/destination/PreviewTree.h"
#include "app/destination/TemplateRuns.h"

#include <gtest/gtest.h>

using Piece = TemplateRuns::Piece;
using Kind = PreviewTreeRow::Kind;

namespace {

// Sets just the two fields these tree tests vary; the rest keep their defaults.
PlannedFile planned(const QString &folder, const QString &name)
{
    PlannedFile file;
    file.folder = folder;
    file.fileName = name;
    return file;
}

// Writes each row as depth, kind letter and name, so "2D Sub" is a folder two levels below the
// root. M stands for the row that counts hidden files, and is also the fallback for a kind not
// tested for.
QStringList describe(const QList<PreviewTreeRow> &rows)
{
    QStringList result;
    for (const PreviewTreeRow &row : rows) {
        const char *kind = row.kind == Kind::root ? "R" : row.kind == Kind::folder ? "D" : row.kind == Kind::file ? "F" : "M";
        result.append(QString::number(row.depth) + QLatin1String(kind) + u' ' + row.name);
    }
    return result;
}

} // namespace

TEST(TemplateRuns, SplitTable)
{
    const auto tok = [](const char *raw, std::optional<TemplateToken> t) {
        return Piece::tokenPiece(QString::fromUtf8(raw), t);
    };
    const auto lit = [](const char *text) { return Piece::literal(QString::fromUtf8(text)); };
    struct Case
    {
        const char *text;
        QList<Piece> pieces;
    };
    // A token runs from an opening brace to the first closing one, so "{a{date}}" gives one
    // unknown token and a literal "}". Unknown names stay token pieces without a token, spaces
    // inside the braces are not trimmed, and a brace without its partner is plain text. Each piece
    // keeps the text as typed, including case, aliases such as {shoot} and the part after a colon.
    // In the last row the combining accent attaches to the brace, which then no longer opens a
    // token.
    const QList<Case> cases{
        {"", {}},
        {"{date}_{project}_{seq}",
         {tok("{date}", TemplateToken::date), lit("_"), tok("{project}", TemplateToken::project), lit("_"),
          tok("{seq}", TemplateToken::seq)}},
        {"{DATE}", {tok("{DATE}", TemplateToken::date)}},
        {"{shoot}", {tok("{shoot}", TemplateToken::project)}},
        {"{seq:4}", {tok("{seq:4}", TemplateToken::seq)}},
        {"{:seq}", {tok("{:seq}", TemplateToken::seq)}},
        {"{nope}", {tok("{nope}", std::nullopt)}},
        {"{}", {tok("{}", std::nullopt)}},
        {"{ date }", {tok("{ date }", std::nullopt)}},
        {"{:}", {tok("{:}", std::nullopt)}},
        {"{ext}", {tok("{ext}", TemplateToken::ext)}},
        {"a{date", {lit("a{date")}},
        {"a}b", {lit("a}b")}},
        {"{a{date}}", {tok("{a{date}", std::nullopt), lit("}")}},
        {"x{date}{project}y",
         {lit("x"), tok("{date}", TemplateToken::date), tok("{project}", TemplateToken::project), lit("y")}},
        {"{\u0301date}", {lit("{\u0301date}")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateRuns::split(QString::fromUtf8(c.text)), c.pieces) << c.text;
}

TEST(PreviewTree, RowsTable)
{
    EXPECT_EQ(describe(PreviewTree::rows(QStringLiteral("Movies"), {}, 1)), QStringList{QStringLiteral("0R Movies")});
    // A folder made only of slashes has no levels, so the file sits directly under the root.
    EXPECT_EQ(describe(PreviewTree::rows(QStringLiteral("R"), {planned(QStringLiteral("//"), QStringLiteral("a"))}, 1)),
              (QStringList{QStringLiteral("0R R"), QStringLiteral("1F a")}));
    // Empty parts of a path are dropped, so both spellings land in the same folder instead of
    // making two.
    EXPECT_EQ(describe(PreviewTree::rows(QStringLiteral("R"),
                                         {planned(QStringLiteral("A/B"), QStringLiteral("x")),
                                          planned(QStringLiteral("A//B/"), QStringLiteral("y"))},
                                         5)),
              (QStringList{QStringLiteral("0R R"), QStringLiteral("1D A"), QStringLiteral("2D B"),
                           QStringLiteral("3F x"), QStringLiteral("3F y")}));
    // Folders sort without regard to case and with numbers by value, so Clip9 comes before Clip10.
    // A limit of 0 hides the files but still shows a count in each folder.
    EXPECT_EQ(describe(PreviewTree::rows(QStringLiteral("R"),
                                         {planned(QStringLiteral("Clip10"), QStringLiteral("a")),
                                          planned(QStringLiteral("Clip9"), QStringLiteral("a")),
                                          planned(QStringLiteral("Banana"), QStringLiteral("a")),
                                          planned(QStringLiteral("apple"), QStringLiteral("a"))},
                                         0)),
              (QStringList{QStringLiteral("0R R"), QStringLiteral("1D apple"), QStringLiteral("2M … 1 more"),
                           QStringLiteral("1D Banana"), QStringLiteral("2M … 1 more"), QStringLiteral("1D Clip9"),
                           QStringLiteral("2M … 1 more"), QStringLiteral("1D Clip10"), QStringLiteral("2M … 1 more")}));
    const QList<PlannedFile> three{planned(QStringLiteral("F"), QStringLiteral("c")),
                                   planned(QStringLiteral("F"), QStringLiteral("a")),
                                   planned(QStringLiteral("F"), QStringLiteral("b")),
                                   planned(QStringLiteral("F/Sub"), QStringLiteral("z"))};
    // The limit applies to each folder separately, subfolders come before files, and files are
    // sorted before the cut. F has three files, so "a" is shown and two are counted, while Sub
    // shows its single file.
    EXPECT_EQ(describe(PreviewTree::rows(QStringLiteral("R"), three, 1)),
              (QStringList{QStringLiteral("0R R"), QStringLiteral("1D F"), QStringLiteral("2D Sub"),
                           QStringLiteral("3F z"), QStringLiteral("2F a"), QStringLiteral("2M … 2 more")}));
    // When the limit equals the number of files nothing is hidden, so no counting row follows the
    // last file.
    const QList<PreviewTreeRow> exact = PreviewTree::rows(QStringLiteral("R"), three, 3);
    EXPECT_EQ(exact.last().kind, Kind::file);
    // Ids are the row positions, so they are unique within one tree but belong to that tree only.
    for (int i = 0; i < exact.size(); ++i)
        EXPECT_EQ(exact.at(i).id, i);
}

TEST(OnboardingSamples, ClipsAndPlans)
{
    const QList<Clip> clips = OnboardingSamples::clips();
    ASSERT_EQ(clips.size(), 5);
    // Two calls must give equal clips, so the preview does not change between updates.
    EXPECT_EQ(clips, OnboardingSamples::clips());
    EXPECT_EQ(clips.at(0).creationDate->secsTo(*clips.at(3).creationDate), 1200);
    EXPECT_EQ(clips.at(0).creationDate->secsTo(*clips.at(4).creationDate), 1500);
    EXPECT_EQ(clips.at(1).size, qint64(2100000000));

    OnboardingDraft draft;
    // An untouched draft already gives a full plan, with the default templates filled in from the
    // sample clips.
    const QList<PlannedFile> plan = OnboardingSamples::plan(draft);
    ASSERT_EQ(plan.size(), 5);
    EXPECT_EQ(plan.first().folder, QStringLiteral("Northwind/2026-10-26/FX6/MXF"));
    EXPECT_EQ(plan.first().fileName, QStringLiteral("2026-10-26_Northwind_FX6_0001.mxf"));

    draft.renameFiles = false;
    // Without renaming, each planned name must be the clip's own. Letter case is ignored in this
    // comparison.
    for (const PlannedFile &file : OnboardingSamples::plan(draft))
        EXPECT_TRUE(file.clip.relativePath.endsWith(file.fileName, Qt::CaseInsensitive)) << file.fileName.toStdString();

    // An empty level makes the folder template invalid here, and the plan is then empty as a whole
    // rather than partly filled.
    draft.folderTemplate = QStringLiteral("{date}//x");
    EXPECT_TRUE(OnboardingSamples::plan(draft).isEmpty());
    EXPECT_EQ(PreviewTree::rows(QStringLiteral("Movies"), OnboardingSamples::plan(draft), 1).size(), 1);
}
