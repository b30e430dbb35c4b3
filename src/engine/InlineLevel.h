#pragma once

#include <QString>
#include <QStringList>

// One folder level read as items joined by one separator, as the folder tree edits it: {date}_{camera} is the
// items {date} and {camera} joined by "_". Joining the items with the separator gives the level's text back.
struct InlineLevel
{
    QStringList items;
    QString separator = QStringLiteral("_");

    InlineLevel() = default;
    // Reads a level's text. A level without a token, or with an empty piece between two separators, is one item.
    explicit InlineLevel(const QString &level);

    QString text() const { return items.join(separator); }

    // The separators a level may be given, in the order the menu lists them: "_", "-", " " and none.
    static const QStringList &separators();
    // "Underscore", "Hyphen", "Space", "None"; any other text between typographic quotation marks.
    static QString name(const QString &separator);

    friend bool operator==(const InlineLevel &, const InlineLevel &) = default;
};
