/*
 * Splits one folder level into items and a single separator, trying three readings in turn: tokens
 * standing directly side by side, pieces around the first separator outside braces, and the whole
 * text as one item. Each reading keeps the trimmed text intact, so joining the items gives it
 * back. Only the braces are looked at, not whether a token is known.
 */
#include "engine/InlineLevel.h"

#include "platform/Text.h"

#include <QList>

#include <optional>

namespace {

struct Chunk
{
    // A token keeps its braces, so it can serve as an item unchanged.
    QString text;
    bool isToken = false;
};

// Braced tokens and the literal text between them. A "{" with no "}" after it is literal text.
QList<Chunk> chunks(const QString &text)
{
    QList<Chunk> list;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        // The first "}" closes the token even when another "{" comes before it, so "{a{b}" is one
        // token.
        const qsizetype close = text.at(i) == u'{' ? text.indexOf(u'}', i + 1) : -1;
        if (close < 0) {
            literal += text.at(i++);
            continue;
        }
        // The literal goes in before the token that ends it, to keep the order. Empty literals are
        // left out, so "{date}{camera}" gives exactly two chunks, which the constructor's
        // all-token test relies on.
        if (!literal.isEmpty())
            list.append({std::exchange(literal, QString()), false});
        list.append({text.mid(i, close - i + 1), true});
        i = close + 1;
    }
    if (!literal.isEmpty())
        list.append({literal, false});
    return list;
}

// Brace depth never goes below 0, so a stray "}" does not hide the rest of the level.
void stepDepth(QChar c, int &depth)
{
    if (c == u'{')
        ++depth;
    else if (c == u'}' && depth > 0)
        --depth;
}

std::optional<QChar> firstSeparator(const QString &text)
{
    int depth = 0;
    for (const QChar c : text) {
        stepDepth(c, depth);
        if (depth == 0 && (c == u'_' || c == u'-' || c == u' '))
            return c;
    }
    return std::nullopt;
}

// Unlike a plain string split, leaves separators inside braces alone. Empty pieces are kept, as
// the constructor needs them to turn down a text such as "a__{date}".
QStringList split(const QString &text, QChar separator)
{
    QStringList pieces;
    QString piece;
    int depth = 0;
    for (const QChar c : text) {
        stepDepth(c, depth);
        if (depth == 0 && c == separator)
            pieces.append(std::exchange(piece, QString()));
        else
            piece += c;
    }
    pieces.append(piece);
    return pieces;
}

} // namespace

InlineLevel::InlineLevel(const QString &level)
{
    const QString text = Text::trimSpacesAndTabs(level);
    const QList<Chunk> parts = chunks(text);
    if (parts.size() >= 2 && std::all_of(parts.cbegin(), parts.cend(), [](const Chunk &c) { return c.isToken; })) {
        for (const Chunk &chunk : parts)
            items.append(chunk.text);
        // The default "_" would make text() return "{date}_{camera}" for "{date}{camera}".
        separator.clear();
        return;
    }
    if (const std::optional<QChar> found = firstSeparator(text)) {
        const QStringList pieces = split(text, *found);
        // Only the first separator found divides the level: "{date}-{camera}_A" becomes "{date}"
        // and "{camera}_A". "_{date}" fails on its empty piece and "Day 1" for want of a brace, so
        // both stay whole.
        const bool usable = pieces.size() >= 2
                            && std::none_of(pieces.cbegin(), pieces.cend(), [](const QString &p) { return p.isEmpty(); })
                            && std::any_of(pieces.cbegin(), pieces.cend(), [](const QString &p) { return p.contains(u'{'); });
        if (usable) {
            items = pieces;
            separator = QString(*found);
            return;
        }
    }
    if (!text.isEmpty())
        items = {text};
}

const QStringList &InlineLevel::separators()
{
    static const QStringList list{QStringLiteral("_"), QStringLiteral("-"), QStringLiteral(" "), QString()};
    return list;
}

QString InlineLevel::name(const QString &separator)
{
    if (separator == u"_")
        return QStringLiteral("Underscore");
    if (separator == u"-")
        return QStringLiteral("Hyphen");
    if (separator == u" ")
        return QStringLiteral("Space");
    if (separator.isEmpty())
        return QStringLiteral("None");
    return u"“" + separator + u"”";
}
