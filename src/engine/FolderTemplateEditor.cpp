/*
 * Edits a folder template as text: each edit splits it into levels, changes the list by index and
 * joins it again. Edits inside a level also read that level as items and write its text back into
 * the list before any step that shifts indices. Dragged things travel as prefixed text, which
 * text() writes and payload() reads, and dropInline applies them by kind.
 */
#include "engine/FolderTemplateEditor.h"

#include "engine/InlineLevel.h"
#include "platform/Text.h"

namespace FolderTemplateEditor {

namespace {

const QString levelPrefix = QStringLiteral("orvel-level:");
const QString tokenPrefix = QStringLiteral("orvel-token:");
const QString itemPrefix = QStringLiteral("orvel-item:");

// Brings a position into 0 to count, both ends included, since inserting at count appends. With
// three levels, -1 becomes 0 and 9 becomes 3.
qsizetype clamped(qsizetype position, qsizetype count)
{
    return std::clamp<qsizetype>(position, 0, count);
}

// Unlike a position, an index equal to the size names nothing, so it is refused rather than
// clamped.
bool names(const QStringList &list, qsizetype index)
{
    return index >= 0 && index < list.size();
}

QString joined(const QStringList &levelTexts)
{
    return levelTexts.join(u'/');
}

QString braced(TemplateToken token)
{
    return u'{' + TemplateTokens::rawValue(token) + u'}';
}

// The template's levels with one of them read as items, when the level (and the item, if asked) exist.
struct Located
{
    QStringList levels;
    InlineLevel level;
};

// Gives copies, so a caller's changes to the level reach the template only when its text is put
// back into the list. Without an item, only the level index is checked.
std::optional<Located> locate(const QString &folderTemplate, qsizetype level, std::optional<qsizetype> item)
{
    QStringList list = levels(folderTemplate);
    if (!names(list, level))
        return std::nullopt;
    InlineLevel read(list.at(level));
    if (item && !names(read.items, *item))
        return std::nullopt;
    return Located{list, read};
}

// A level left without items goes; otherwise it is written back with its own separator.
void writeBack(QStringList &list, qsizetype index, const InlineLevel &level)
{
    if (level.items.isEmpty())
        list.removeAt(index);
    else
        list[index] = level.text();
}

} // namespace

QString text(const Payload &payload)
{
    switch (payload.kind) {
    case Payload::Kind::level:
        return levelPrefix + QString::number(payload.level);
    case Payload::Kind::token:
        return tokenPrefix + TemplateTokens::rawValue(payload.token);
    case Payload::Kind::item:
        return itemPrefix + QString::number(payload.level) + u':' + QString::number(payload.item);
    }
    return QString();
}

// The prefix decides the kind. Once the level or item prefix matches, numbers that cannot be read
// end in none and no other kind is tried.
std::optional<Payload> payload(const QString &text)
{
    if (text.startsWith(levelPrefix)) {
        if (const std::optional<qint64> index = Text::decimalInteger(text.mid(levelPrefix.size())))
            return Payload::ofLevel(*index);
        return std::nullopt;
    }
    if (text.startsWith(itemPrefix)) {
        QList<qint64> numbers;
        for (const QString &piece : text.mid(itemPrefix.size()).split(u':', Qt::SkipEmptyParts)) {
            if (const std::optional<qint64> number = Text::decimalInteger(piece))
                numbers.append(*number);
        }
        if (numbers.size() != 2)
            return std::nullopt;
        return Payload::ofItem(numbers.at(0), numbers.at(1));
    }
    if (text.startsWith(tokenPrefix)) {
        if (const std::optional<TemplateToken> token = TemplateTokens::fromRawValue(text.mid(tokenPrefix.size())))
            return Payload::ofToken(*token);
    }
    return std::nullopt;
}

QStringList levels(const QString &folderTemplate)
{
    QStringList list;
    // " a / /b" gives "a" and "b". Level indices therefore count only the levels kept here, not
    // the slashes in the text.
    for (const QString &piece : folderTemplate.split(u'/')) {
        const QString level = Text::trimSpacesAndTabs(piece);
        if (!level.isEmpty())
            list.append(level);
    }
    return list;
}

QString insert(TemplateToken token, const QString &folderTemplate, std::optional<qsizetype> at)
{
    QStringList list = levels(folderTemplate);
    // Clamped against the list before the token goes in, so a position past the end adds it last.
    list.insert(at ? clamped(*at, list.size()) : list.size(), braced(token));
    return joined(list);
}

QString move(const QString &folderTemplate, qsizetype from, qsizetype to)
{
    QStringList list = levels(folderTemplate);
    if (!names(list, from))
        return folderTemplate;
    const QString level = list.takeAt(from);
    // The list is one shorter by now, and the position is clamped to that: moving 0 to 2 in
    // "a/b/c" gives "b/c/a".
    list.insert(clamped(to, list.size()), level);
    return joined(list);
}

QString remove(const QString &folderTemplate, qsizetype at)
{
    QStringList list = levels(folderTemplate);
    if (!names(list, at))
        return folderTemplate;
    list.removeAt(at);
    return joined(list);
}

QString extractItem(const QString &folderTemplate, qsizetype level, qsizetype item, qsizetype toSlot)
{
    std::optional<Located> found = locate(folderTemplate, level, item);
    if (!found)
        return folderTemplate;
    QStringList &list = found->levels;
    InlineLevel &source = found->level;
    // With other items left behind, the source level stays, so toSlot can be used as a gap in the
    // full list: for level 1, slot 1 puts the new level before it and slot 2 after it.
    if (source.items.size() >= 2) {
        const QString taken = source.items.takeAt(item);
        // Written back before the insert, which may shift the source level to another index.
        list[level] = source.text();
        list.insert(clamped(toSlot, list.size()), taken);
        return joined(list);
    }
    // The only item takes its whole level along, and move() counts positions without that level,
    // so a gap behind it drops by one. In "a/b/c", level 0 to slot 2 becomes position 1 and gives
    // "b/a/c".
    const qsizetype target = level < toSlot ? toSlot - 1 : toSlot;
    // Both gaps next to the level leave it where it is. Returning here hands back the text as
    // passed in, while move() would rejoin it without its stray spaces.
    if (target == level)
        return folderTemplate;
    return move(folderTemplate, level, target);
}

QString moveItem(const QString &folderTemplate, qsizetype level, qsizetype item, qsizetype toLevel, qsizetype at)
{
    std::optional<Located> found = locate(folderTemplate, level, item);
    if (!found || !names(found->levels, toLevel))
        return folderTemplate;
    QStringList &list = found->levels;
    InlineLevel &source = found->level;
    const QString taken = source.items.takeAt(item);
    if (toLevel == level) {
        // The gap was counted with the item still in place. Taking item 0 out of a, b, c and
        // dropping it at 2 inserts at 1, giving b, a, c.
        const qsizetype position = item < at ? at - 1 : at;
        source.items.insert(clamped(position, source.items.size()), taken);
        list[level] = source.text();
        return joined(list);
    }
    InlineLevel target(list.at(toLevel));
    target.items.insert(clamped(at, target.items.size()), taken);
    // The target goes in first: writing back the source may remove an emptied level, after which
    // toLevel could name the wrong one.
    list[toLevel] = target.text();
    writeBack(list, level, source);
    return joined(list);
}

QString dropInline(const Payload &payload, qsizetype level, qsizetype at, const QString &folderTemplate)
{
    QStringList list = levels(folderTemplate);
    switch (payload.kind) {
    case Payload::Kind::level: {
        // A level dropped on itself is refused, since its items would be added twice over and the
        // level then removed.
        if (payload.level == level || !names(list, payload.level) || !names(list, level))
            return folderTemplate;
        InlineLevel target(list.at(level));
        const QStringList moved = InlineLevel(list.at(payload.level)).items;
        // The position advances with each item, so the dragged level keeps its order: x, y dropped
        // at 1 into a, b gives a, x, y, b.
        qsizetype position = clamped(at, target.items.size());
        for (const QString &item : moved)
            target.items.insert(position++, item);
        list[level] = target.text();
        // Removed last, because both indices refer to the list as it was before the drop.
        list.removeAt(payload.level);
        return joined(list);
    }
    case Payload::Kind::token: {
        if (!names(list, level))
            return folderTemplate;
        InlineLevel target(list.at(level));
        target.items.insert(clamped(at, target.items.size()), braced(payload.token));
        list[level] = target.text();
        return joined(list);
    }
    case Payload::Kind::item:
        return moveItem(folderTemplate, payload.level, payload.item, level, at);
    }
    return folderTemplate;
}

QString removeItem(const QString &folderTemplate, qsizetype level, qsizetype item)
{
    std::optional<Located> found = locate(folderTemplate, level, item);
    if (!found)
        return folderTemplate;
    found->level.items.removeAt(item);
    // Removing the only item takes the level out of the template too.
    writeBack(found->levels, level, found->level);
    return joined(found->levels);
}

QString setSeparator(const QString &separator, const QString &folderTemplate, qsizetype level)
{
    std::optional<Located> found = locate(folderTemplate, level, std::nullopt);
    if (!found || found->level.items.size() < 2)
        return folderTemplate;
    found->level.separator = separator;
    found->levels[level] = found->level.text();
    return joined(found->levels);
}

} // namespace FolderTemplateEditor
