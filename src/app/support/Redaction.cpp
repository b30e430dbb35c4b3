#include "app/support/Redaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString pathMark = QStringLiteral("<path>");
const QString nameMark = QStringLiteral("<name>");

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
            if (i + 1 == size || text.at(i + 1).isSpace() || endsUnquotedPath(text.at(i + 1)))
                return i;
        }
        return size;
    }
    for (qsizetype i = start; i < size; ++i) {
        const QChar c = text.at(i);
        if (endsUnquotedPath(c))
            return i;
        if (c == u'\'' && !(i + 1 < size && text.at(i + 1).isLetterOrNumber()))
            return i;
    }
    return size;
}

// A letter, digit or underscore: what a word is made of.
bool wordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A name that could be an ordinary word of a sentence: one word of letters only, in lower case or with only its first
// letter a capital ("card", "Offload").
bool readsAsAWord(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!name.at(i).isLetter())
            return false;
        if (i > 0 && !name.at(i).isLower())
            return false;
    }
    return true;
}

// Whether [begin, end) lies inside a pair of quotes on its line. An apostrophe opens a quote only where no letter or
// digit comes before it and closes one only where none follows, so "Bob's" and "Couldn't" quote nothing; a closing
// curly apostrophe without an opening one is an apostrophe too.
bool isQuoted(const QString &text, qsizetype begin, qsizetype end)
{
    QChar open;
    qsizetype opened = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            if (i >= end)
                return false;
            open = QChar();
            continue;
        }
        const bool letterBefore = i > 0 && text.at(i - 1).isLetterOrNumber();
        const bool letterAfter = i + 1 < text.size() && text.at(i + 1).isLetterOrNumber();
        if (open.isNull()) {
            if (i >= begin)
                return false;
            if (c == u'"' || c == u'\u201C' || c == u'\u2018' || (c == u'\'' && !letterBefore)) {
                open = c;
                opened = i;
            }
            continue;
        }
        if (c == closingQuote(open) && !((c == u'\'' || c == u'\u2019') && letterAfter)) {
            if (opened < begin && i >= end)
                return true;
            open = QChar();
        }
    }
    return false;
}

// Whether [begin, end) is all its line holds, but for spaces: a name on its own, not a word of a sentence.
bool standsAlone(const QString &text, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin - 1; i >= 0 && text.at(i) != u'\n'; --i) {
        if (!text.at(i).isSpace())
            return false;
    }
    for (qsizetype i = end; i < text.size() && text.at(i) != u'\n'; ++i) {
        if (!text.at(i).isSpace())
            return false;
    }
    return true;
}

// Whether a field that logs a label ends right before `at`: "label=", "name: " and the like.
bool followsLabelField(const QString &text, qsizetype at)
{
    static const QRegularExpression field(QStringLiteral("\\b(?:label|name|card|drive|volume)(?:=|: ?)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return field.match(QStringView(text).left(at)).hasMatch();
}

} // namespace

namespace Redaction {

QString shortenHome(const QString &text, const QString &home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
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
    std::sort(ordered.begin(), ordered.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString &name : std::as_const(ordered)) {
        const bool distinctive = !readsAsAWord(name);
        for (qsizetype at = out.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = out.indexOf(name, at, Qt::CaseInsensitive)) {
            const qsizetype after = at + name.size();
            const bool wholeStart = at == 0 || !wordCharacter(out.at(at - 1)) || !wordCharacter(name.front());
            const bool wholeEnd = after == out.size() || !wordCharacter(out.at(after)) || !wordCharacter(name.back());
            const bool namesTheCard = isQuoted(out, at, after) || followsLabelField(out, at) ||
                                      standsAlone(out, at, after) ||
                                      (distinctive && QStringView(out).mid(at, name.size()) == name);
            if (wholeStart && wholeEnd && namesTheCard) {
                out.replace(at, name.size(), nameMark);
                at += nameMark.size();
            } else {
                at += 1;
            }
        }
    }
    return out;
}

} // namespace Redaction
