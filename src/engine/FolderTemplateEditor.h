#pragma once

#include "engine/TemplateToken.h"

#include <QString>
#include <QStringList>

#include <optional>

// The text layer under the folder tree's and the setup wizard's editing of the folder template: whole levels, tokens
// from the palette and single items inside a level. Every edit takes the template text and returns the new text,
// rebuilt as its trimmed, non-empty levels joined by "/". An edit that does not apply returns the template exactly
// as passed in. Nothing here validates tokens; callers parse the result and reject what does not parse.
//
// A level position is a gap between levels (0 before the first, the count after the last) and is clamped; a level
// or item index must name an existing level or item.
namespace FolderTemplateEditor {

// What is dragged, and the plain text it travels as: "orvel-level:2", "orvel-token:camera", "orvel-item:0:1".
struct Payload
{
    enum class Kind { level, token, item };

    Kind kind = Kind::level;
    qint64 level = 0;                              // level and item
    qint64 item = 0;                               // item only
    TemplateToken token = TemplateToken::project;  // token only

    static Payload ofLevel(qint64 level) { return {Kind::level, level, 0, TemplateToken::project}; }
    static Payload ofToken(TemplateToken token) { return {Kind::token, 0, 0, token}; }
    static Payload ofItem(qint64 level, qint64 item) { return {Kind::item, level, item, TemplateToken::project}; }

    friend bool operator==(const Payload &, const Payload &) = default;
};

QString text(const Payload &payload);
// Reads a payload text; none for anything else, for indices beyond 64 bits and for token names not written exactly.
std::optional<Payload> payload(const QString &text);

// The levels: pieces between "/" trimmed of spaces and tabs, empty ones dropped.
QStringList levels(const QString &folderTemplate);

// Adds the token as a level of its own at the position, or after the last level without one.
QString insert(TemplateToken token, const QString &folderTemplate, std::optional<qsizetype> at = std::nullopt);
// Moves a level; the position counts the levels that remain once it is taken out.
QString move(const QString &folderTemplate, qsizetype from, qsizetype to);
QString remove(const QString &folderTemplate, qsizetype at);

// Takes one item out of its level into a level of its own; a level's only item moves the whole level.
QString extractItem(const QString &folderTemplate, qsizetype level, qsizetype item, qsizetype toSlot);
// Moves one item within its level or into another; a level left without items goes.
QString moveItem(const QString &folderTemplate, qsizetype level, qsizetype item, qsizetype toLevel, qsizetype at);
// Drops a dragged level, token or item into a level as items at the item position.
QString dropInline(const Payload &payload, qsizetype level, qsizetype at, const QString &folderTemplate);
QString removeItem(const QString &folderTemplate, qsizetype level, qsizetype item);
// Joins a level's items with another separator; a level of one item is left alone.
QString setSeparator(const QString &separator, const QString &folderTemplate, qsizetype level);

} // namespace FolderTemplateEditor
