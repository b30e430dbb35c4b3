/*
 * Takes paths and given names out of a text. `redact` first turns the home folder into "~" and
 * then replaces each recognised path, up to the end `pathEnd` finds, with a mark. `replaceNames`
 * is a separate pass over names the caller supplies. Where a path's end is unclear, the scan takes
 * too much rather than too little.
 */
#include "app/Redaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString pathMark = QStringLiteral("<path>");

bool endsUnquotedPath(QChar c)
{
    switch (c.unicode()) {
    case u',': case u':': case u';': case u'(': case u')': case u'[': case u']': case u'"': case u'\n':
        return true;
    default:
        return false;
    }
}

// A character after which a folder's name cannot go on: where a whole home folder ends.
bool endsName(QChar c)
{
    return c == u'/' || c.isSpace() || endsUnquotedPath(c) || c == u'\'' || c == u'\u201D' || c == u'\u2019';
}

QChar closingQuote(QChar opening)
{
    switch (opening.unicode()) {
    case u'"': return u'"';
    case u'\'': return u'\'';
    case u'\u201C': return u'\u201D';
    case u'\u2018': return u'\u2019';
    default: return QChar();
    }
}

// Where the path that begins at `begin` ends (one past its last character), looking from `start` on.
qsizetype pathEnd(const QString &text, qsizetype begin, qsizetype start)
{
    const qsizetype size = text.size();
    const QChar quote = begin > 0 ? closingQuote(text.at(begin - 1)) : QChar();
    if (!quote.isNull()) {
        for (qsizetype i = start; i < size; ++i) {
            const QChar c = text.at(i);
            if (c == u'\n')
                return i;
            if (c != quote || text.at(i - 1) == u'\\')
                continue;
            // A quote closes the path only before a space, a delimiter or the end of the text; one
            // inside a name, as in '/home/al/Bob's clips', is passed over.
            if (i + 1 == size || text.at(i + 1).isSpace() || endsUnquotedPath(text.at(i + 1)))
                return i;
        }
        return size;
    }
    for (qsizetype i = start; i < size; ++i) {
        const QChar c = text.at(i);
        if (endsUnquotedPath(c))
            return i;
        // An apostrophe followed by a letter or digit counts as part of a name, so "Bob's" does
        // not cut the path short.
        if (c == u'\'' && !(i + 1 < size && text.at(i + 1).isLetterOrNumber()))
            return i;
    }
    return size;
}

} // namespace

namespace Redaction {

QString shortenHome(const QString &text, const QString &home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    // An empty home would match everywhere and "/" would match every path's start, so neither is
    // replaced.
    if (base.size() < 2)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(base); at >= 0; at = text.indexOf(base, at + 1)) {
        const qsizetype after = at + base.size();
        // Inside an earlier replacement, or the start of a longer name ("/home/alice" for "/home/al").
        if (at < from || (after < text.size() && !endsName(text.at(after))))
            continue;
        out += QStringView(text).mid(from, at - from);
        out += u'~';
        from = after;
    }
    out += QStringView(text).mid(from);
    return out;
}

QString replacePaths(const QString &text)
{
    static const QRegularExpression start(
        QStringLiteral("(?:~|/(?:home|root|media|run|mnt|srv|tmp|var|Volumes|Users|private))/"));
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = start.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype at = match.capturedStart();
        // A path can hold a second match: in "/home/al/tmp/x" the "/tmp/" lies before `from` and
        // must not add another mark.
        if (at < from)
            continue; // inside the path just replaced
        out += QStringView(text).mid(from, at - from);
        out += pathMark;
        from = pathEnd(text, at, at + match.capturedLength());
    }
    out += QStringView(text).mid(from);
    return out;
}

QString redact(const QString &text, const QString &home)
{
    // The order matters: a home outside the folders `replacePaths` knows, such as "/data/al", is
    // recognised only once "/data/al/x" has become "~/x".
    return replacePaths(shortenHome(text, home));
}

QString replaceNames(const QString &text, const QStringList &names)
{
    QStringList ordered;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.size() >= 2 && !ordered.contains(trimmed, Qt::CaseInsensitive))
            ordered << trimmed;
    }
    // Longest first: if "Anna" went before "Anna Berg", the text would keep "<name> Berg".
    std::sort(ordered.begin(), ordered.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const auto wordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    QString out = text;
    for (const QString &name : std::as_const(ordered)) {
        const QString mark = QStringLiteral("<name>");
        for (qsizetype at = out.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = out.indexOf(name, at, Qt::CaseInsensitive)) {
            const qsizetype after = at + name.size();
            // A match counts only as a whole word, so "Al" leaves "Also" alone. The test is waived
            // on a side where the name itself begins or ends with another kind of character.
            const bool wholeStart = at == 0 || !wordCharacter(out.at(at - 1)) || !wordCharacter(name.front());
            const bool wholeEnd = after == out.size() || !wordCharacter(out.at(after)) || !wordCharacter(name.back());
            if (wholeStart && wholeEnd) {
                out.replace(at, name.size(), mark);
                // Resuming behind the mark keeps the loop finite: the name "name" would otherwise
                // be found again inside each "<name>" just written.
                at += mark.size();
            } else {
                at += 1;
            }
        }
    }
    return out;
}

} // namespace Redaction
