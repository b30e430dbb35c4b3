/*
 * Checks edits to a folder template, a text whose levels stand between slashes and may hold
 * several items each. An edit takes the template as text and returns a new text, so the edit tests
 * are tables of before, edit and after, run through expectEdits. An edit whose source or target
 * does not exist must hand the text back exactly as it came. The last tests cover how a level is
 * read into items and a separator, and how a dragged payload is written as text and read back.
 */
#include "engine/FolderTemplateEditor.h"
#include "engine/InlineLevel.h"

#include <gtest/gtest.h>

#include <functional>

namespace Editor = FolderTemplateEditor;
using Payload = FolderTemplateEditor::Payload;

namespace {

struct EditCase
{
    const char *what;
    QString before;
    std::function<QString(const QString &)> edit;
    QString after;
};

// Compares the exact text and not the levels read from it, so a row also pins whether stray spaces
// and blank levels were tidied away or left alone.
void expectEdits(std::initializer_list<EditCase> cases)
{
    for (const EditCase &c : cases)
        EXPECT_EQ(c.edit(c.before), c.after) << c.what << ": " << c.before.toStdString();
}

const QString dateProject = QStringLiteral("{date}/{project}");
const QString dateCameraProject = QStringLiteral("{date}_{camera}/{project}");
const QString threeLevels = QStringLiteral("{date}/{camera}/{project}");
// Holds stray spaces and two blank levels. An edit that rewrites the template turns this into
// {date}/{project}, so getting it back unchanged proves that nothing was rewritten.
const QString untidy = QStringLiteral(" {date} / /{project}/ ");

} // namespace

// Blank levels are dropped and the others trimmed: untidy falls into four pieces at its three
// slashes, two of them only a space, which leaves two levels.
TEST(FolderTemplateEditor, Levels)
{
    EXPECT_EQ(Editor::levels(untidy), (QStringList{QStringLiteral("{date}"), QStringLiteral("{project}")}));
    EXPECT_TRUE(Editor::levels(QString()).isEmpty());
    EXPECT_TRUE(Editor::levels(QStringLiteral("/")).isEmpty());
    // The tab is trimmed but the line break stays, so less is trimmed here than QString::trimmed
    // would take.
    EXPECT_EQ(Editor::levels(QStringLiteral("\t{date}\n/x")), (QStringList{QStringLiteral("{date}\n"), QStringLiteral("x")}));
}

// Target positions are clamped, sources are not: inserting at 9 appends, but moving level 5 does
// nothing. A move's target counts the levels left once the moved one is out: moving 0 to 2 in
// {date}/{camera}/{project} leaves {camera} and {project}, so 2 is the end.
TEST(FolderTemplateEditor, LevelEdits)
{
    using T = TemplateToken;
    // Moving a level onto itself still tidies the text, unlike a move from 5 or -1, which leaves
    // even the stray spaces.
    expectEdits({
        {"insert at 1", dateProject, [](auto t) { return Editor::insert(T::camera, t, 1); }, QStringLiteral("{date}/{camera}/{project}")},
        {"insert appends", dateProject, [](auto t) { return Editor::insert(T::camera, t); }, QStringLiteral("{date}/{project}/{camera}")},
        {"insert past the end", dateProject, [](auto t) { return Editor::insert(T::camera, t, 9); }, QStringLiteral("{date}/{project}/{camera}")},
        {"insert before 0", dateProject, [](auto t) { return Editor::insert(T::camera, t, -3); }, QStringLiteral("{camera}/{date}/{project}")},
        {"insert into empty", QString(), [](auto t) { return Editor::insert(T::seq, t); }, QStringLiteral("{seq}")},
        {"insert tidies", untidy, [](auto t) { return Editor::insert(T::camera, t, 0); }, QStringLiteral("{camera}/{date}/{project}")},
        {"move 0 to 2", threeLevels, [](auto t) { return Editor::move(t, 0, 2); }, QStringLiteral("{camera}/{project}/{date}")},
        {"move 2 to 0", threeLevels, [](auto t) { return Editor::move(t, 2, 0); }, QStringLiteral("{project}/{date}/{camera}")},
        {"move past the end", threeLevels, [](auto t) { return Editor::move(t, 0, 7); }, QStringLiteral("{camera}/{project}/{date}")},
        {"move from nowhere", untidy, [](auto t) { return Editor::move(t, 5, 0); }, untidy},
        {"move from -1", untidy, [](auto t) { return Editor::move(t, -1, 0); }, untidy},
        {"move in place tidies", untidy, [](auto t) { return Editor::move(t, 0, 0); }, dateProject},
        {"remove nowhere", untidy, [](auto t) { return Editor::remove(t, 5); }, untidy},
        {"remove 0", QStringLiteral(" {date} //{project}"), [](auto t) { return Editor::remove(t, 0); }, QStringLiteral("{project}")},
        {"remove last", QStringLiteral("{date}"), [](auto t) { return Editor::remove(t, 0); }, QString()},
    });
}

// An extraction's target is a gap counted before anything is taken out, unlike a level move's. For
// the only item of level 0, 2 in {date}/{project} is the gap after {project}, while 0 and 1 lie on
// either side of its own place and change nothing.
TEST(FolderTemplateEditor, ItemEdits)
{
    // A level that loses its last item goes away, yet moveItem finds its target by the number it
    // had before: moving {date} into level 1 of {date}/{project} gives {project}_{date}. An
    // arriving item takes the separator of the level it joins, or "_" where that level held a
    // single item.
    expectEdits({
        {"extract to a new level", dateCameraProject, [](auto t) { return Editor::extractItem(t, 0, 1, 2); },
         QStringLiteral("{date}/{project}/{camera}")},
        {"extract to the front", dateCameraProject, [](auto t) { return Editor::extractItem(t, 0, 0, -4); },
         QStringLiteral("{date}/{camera}/{project}")},
        {"extract an only item moves its level", dateProject, [](auto t) { return Editor::extractItem(t, 0, 0, 2); },
         QStringLiteral("{project}/{date}")},
        {"extract an only item to its own place", untidy, [](auto t) { return Editor::extractItem(t, 0, 0, 0); }, untidy},
        {"extract an only item just after itself", untidy, [](auto t) { return Editor::extractItem(t, 0, 0, 1); }, untidy},
        {"extract no item", untidy, [](auto t) { return Editor::extractItem(t, 0, 1, 0); }, untidy},
        {"extract no level", untidy, [](auto t) { return Editor::extractItem(t, 2, 0, 0); }, untidy},
        {"move within a level", dateCameraProject, [](auto t) { return Editor::moveItem(t, 0, 0, 0, 2); },
         QStringLiteral("{camera}_{date}/{project}")},
        {"move within a level to the front", dateCameraProject, [](auto t) { return Editor::moveItem(t, 0, 1, 0, 0); },
         QStringLiteral("{camera}_{date}/{project}")},
        {"move into another level", dateCameraProject, [](auto t) { return Editor::moveItem(t, 0, 1, 1, 0); },
         QStringLiteral("{date}/{camera}_{project}")},
        {"move empties its level", dateProject, [](auto t) { return Editor::moveItem(t, 0, 0, 1, 1); },
         QStringLiteral("{project}_{date}")},
        {"move keeps the target's separator", QStringLiteral("{date}_{camera}/{card}-{project}"),
         [](auto t) { return Editor::moveItem(t, 0, 0, 1, 9); }, QStringLiteral("{camera}/{card}-{project}-{date}")},
        {"move to no level", untidy, [](auto t) { return Editor::moveItem(t, 0, 0, 2, 0); }, untidy},
        {"move no item", untidy, [](auto t) { return Editor::moveItem(t, 0, 3, 1, 0); }, untidy},
        {"remove an item", dateCameraProject, [](auto t) { return Editor::removeItem(t, 0, 0); },
         QStringLiteral("{camera}/{project}")},
        {"remove an only item", dateProject, [](auto t) { return Editor::removeItem(t, 0, 0); }, QStringLiteral("{project}")},
        {"remove no item", untidy, [](auto t) { return Editor::removeItem(t, 1, 1); }, untidy},
        {"separator", dateCameraProject, [](auto t) { return Editor::setSeparator(QStringLiteral("-"), t, 0); },
         QStringLiteral("{date}-{camera}/{project}")},
        {"no separator", dateCameraProject, [](auto t) { return Editor::setSeparator(QString(), t, 0); },
         QStringLiteral("{date}{camera}/{project}")},
        {"separator on one item", QStringLiteral("{date}_{camera}/ {project}"),
         [](auto t) { return Editor::setSeparator(QStringLiteral("-"), t, 1); }, QStringLiteral("{date}_{camera}/ {project}")},
        {"separator on no level", untidy, [](auto t) { return Editor::setSeparator(QStringLiteral("-"), t, 4); }, untidy},
        {"separator on words", QStringLiteral("Shoot_{date}"), [](auto t) { return Editor::setSeparator(QString(), t, 0); },
         QStringLiteral("Shoot{date}")},
    });
    // Without a separator a word and a token run together into one item, so the place where they
    // met can't be read back from the text.
    EXPECT_EQ(InlineLevel(QStringLiteral("Shoot{date}")).items, QStringList{QStringLiteral("Shoot{date}")});
}

// A token is inserted, an item moves, and a level dissolves into the one it lands on. The target
// is counted before the dragged level goes: level 0 of {date}/{camera}/{project} dropped on level
// 2 gives {camera}/{date}_{project}.
TEST(FolderTemplateEditor, Drops)
{
    // A dropped level keeps the order of its items but not their separator: {camera}-{card}
    // dropped at -1 on {date} goes to the front and gives {camera}_{card}_{date}.
    expectEdits({
        {"a level into a level", threeLevels, [](auto t) { return Editor::dropInline(Payload::ofLevel(1), 0, 1, t); },
         QStringLiteral("{date}_{camera}/{project}")},
        {"a level into a later level", threeLevels, [](auto t) { return Editor::dropInline(Payload::ofLevel(0), 2, 0, t); },
         QStringLiteral("{camera}/{date}_{project}")},
        {"a level of two items", QStringLiteral("{date}/{camera}-{card}"),
         [](auto t) { return Editor::dropInline(Payload::ofLevel(1), 0, -1, t); }, QStringLiteral("{camera}_{card}_{date}")},
        {"a level into itself", untidy, [](auto t) { return Editor::dropInline(Payload::ofLevel(0), 0, 0, t); }, untidy},
        {"a level that is not there", untidy, [](auto t) { return Editor::dropInline(Payload::ofLevel(-1), 0, 0, t); }, untidy},
        {"a token", dateProject, [](auto t) { return Editor::dropInline(Payload::ofToken(TemplateToken::camera), 1, 0, t); },
         QStringLiteral("{date}/{camera}_{project}")},
        {"a token into no level", untidy, [](auto t) { return Editor::dropInline(Payload::ofToken(TemplateToken::camera), 2, 0, t); },
         untidy},
        {"an item", dateCameraProject, [](auto t) { return Editor::dropInline(Payload::ofItem(0, 1), 1, 1, t); },
         QStringLiteral("{date}/{project}_{camera}")},
    });
}

// A level is split at one separator only, and only if no piece is empty and a token is among them.
// Otherwise its text is one item and the separator reads as "_".
TEST(InlineLevel, Reading)
{
    struct Case
    {
        QString level;
        QStringList items;
        QString separator;
    };
    // {date}-{camera}_{seq} is split at "-", the separator met first, so {camera}_{seq} stays one
    // item. {date}__{camera} and {date}_ would leave an empty piece, and a_b holds no token, so
    // they stay whole. A brace without its partner is plain text.
    const Case cases[] = {
        {QStringLiteral("{date}_{camera}"), {QStringLiteral("{date}"), QStringLiteral("{camera}")}, QStringLiteral("_")},
        {QStringLiteral("{date}{camera}"), {QStringLiteral("{date}"), QStringLiteral("{camera}")}, QString()},
        {QStringLiteral("Shoot {date}"), {QStringLiteral("Shoot"), QStringLiteral("{date}")}, QStringLiteral(" ")},
        {QStringLiteral("{date}-{camera}_{seq}"), {QStringLiteral("{date}"), QStringLiteral("{camera}_{seq}")}, QStringLiteral("-")},
        {QStringLiteral("{date}"), {QStringLiteral("{date}")}, QStringLiteral("_")},
        {QStringLiteral(" \t{date}_{camera} "), {QStringLiteral("{date}"), QStringLiteral("{camera}")}, QStringLiteral("_")},
        {QStringLiteral("{date}__{camera}"), {QStringLiteral("{date}__{camera}")}, QStringLiteral("_")},
        {QStringLiteral("a_b"), {QStringLiteral("a_b")}, QStringLiteral("_")},
        {QStringLiteral("My Project"), {QStringLiteral("My Project")}, QStringLiteral("_")},
        {QStringLiteral("{a_b}"), {QStringLiteral("{a_b}")}, QStringLiteral("_")},
        {QStringLiteral("{date"), {QStringLiteral("{date")}, QStringLiteral("_")},
        {QStringLiteral("}_{date}"), {QStringLiteral("}"), QStringLiteral("{date}")}, QStringLiteral("_")},
        {QStringLiteral("{date}_"), {QStringLiteral("{date}_")}, QStringLiteral("_")},
        {QString(), {}, QStringLiteral("_")},
    };
    for (const Case &c : cases) {
        const InlineLevel level(c.level);
        EXPECT_EQ(level.items, c.items) << c.level.toStdString();
        EXPECT_EQ(level.separator, c.separator) << c.level.toStdString();
    }
    EXPECT_EQ(InlineLevel::separators(), (QStringList{QStringLiteral("_"), QStringLiteral("-"), QStringLiteral(" "), QString()}));
    EXPECT_EQ(InlineLevel::name(QStringLiteral("_")), QStringLiteral("Underscore"));
    EXPECT_EQ(InlineLevel::name(QStringLiteral("-")), QStringLiteral("Hyphen"));
    EXPECT_EQ(InlineLevel::name(QStringLiteral(" ")), QStringLiteral("Space"));
    EXPECT_EQ(InlineLevel::name(QString()), QStringLiteral("None"));
    // A separator outside the list is shown as itself, in quotation marks.
    EXPECT_EQ(InlineLevel::name(QStringLiteral("+")), QStringLiteral("“+”"));
    EXPECT_EQ(InlineLevel::name(QStringLiteral(".")), QStringLiteral("“.”"));
}

TEST(FolderTemplateEditor, Payloads)
{
    struct Case
    {
        QString text;
        std::optional<Payload> payload;
    };
    // A level's number must fill the rest of the text; a sign may lead it, a space may not. An
    // item is read more loosely: parts that are not usable numbers are dropped and exactly two
    // must remain, so 0:x:1 gives 0 and 1, while 1:2:3 has one too many.
    const Case cases[] = {
        {QStringLiteral("orvel-level:2"), Payload::ofLevel(2)},
        {QStringLiteral("orvel-level:-1"), Payload::ofLevel(-1)},
        {QStringLiteral("orvel-level:+7"), Payload::ofLevel(7)},
        {QStringLiteral("orvel-level:"), std::nullopt},
        {QStringLiteral("orvel-level:x"), std::nullopt},
        {QStringLiteral("orvel-level: 2"), std::nullopt},
        {QStringLiteral("orvel-level:99999999999999999999"), std::nullopt},
        {QStringLiteral("ORVEL-LEVEL:2"), std::nullopt},
        {QStringLiteral("orvel-item:0:1"), Payload::ofItem(0, 1)},
        {QStringLiteral("orvel-item:0::1"), Payload::ofItem(0, 1)},
        {QStringLiteral("orvel-item:0:x:1"), Payload::ofItem(0, 1)},
        {QStringLiteral("orvel-item:3"), std::nullopt},
        {QStringLiteral("orvel-item:1:2:3"), std::nullopt},
        {QStringLiteral("orvel-item:1:99999999999999999999:3"), Payload::ofItem(1, 3)},
        {QStringLiteral("orvel-token:camera"), Payload::ofToken(TemplateToken::camera)},
        {QStringLiteral("orvel-token:Camera"), std::nullopt},
        {QStringLiteral("orvel-token:shoot"), std::nullopt},
        {QStringLiteral("orvel-token:"), std::nullopt},
        {QStringLiteral("camera"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Editor::payload(c.text), c.payload) << c.text.toStdString();

    // A negative level survives the trip: reading does not judge whether a level exists, and the
    // edit then does nothing with it.
    for (const Payload &p : {Payload::ofItem(10, 0), Payload::ofLevel(-3), Payload::ofToken(TemplateToken::seq)})
        EXPECT_EQ(Editor::payload(Editor::text(p)), p);
    // A round trip passes for any spelling that text and payload agree on, so the spelling itself
    // is pinned here.
    EXPECT_EQ(Editor::text(Payload::ofItem(10, 0)), QStringLiteral("orvel-item:10:0"));
    EXPECT_EQ(Editor::text(Payload::ofLevel(2)), QStringLiteral("orvel-level:2"));
    EXPECT_EQ(Editor::text(Payload::ofToken(TemplateToken::camera)), QStringLiteral("orvel-token:camera"));
}
