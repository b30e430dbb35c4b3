/*
 * Splits the text into user-perceived characters and scans them once from left to right. Literal
 * characters gather in a buffer, which is emitted as one piece when a closed brace pair or the end
 * of the text is reached. The text between the braces is then looked up as a token. Joined
 * together, the pieces give the whole text back.
 */
#include "app/destination/TemplateRuns.h"

#include <QTextBoundaryFinder>

namespace TemplateRuns {

namespace {

// The user-perceived characters of the text: a brace joined with a combining mark is not a brace.
QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

std::optional<TemplateToken> tokenNamed(const QString &inner)
{
    // The first non-empty part between colons names the token, in any case: "Date:x" and ":date"
    // both look up "date". With no such part the whole text is looked up.
    QString name = inner;
    for (const QString &part : inner.split(u':')) {
        if (!part.isEmpty()) {
            name = part;
            break;
        }
    }
    name = name.toLower();
    if (const auto token = TemplateTokens::fromRawValue(name))
        return token;
    return TemplateTokens::fromAlias(name);
}

} // namespace

QList<Piece> split(const QString &text)
{
    const QStringList characters = graphemes(text);
    QList<Piece> pieces;
    QString buffer;
    qsizetype i = 0;
    while (i < characters.size()) {
        if (characters.at(i) != QStringLiteral("{")) {
            buffer += characters.at(i++);
            continue;
        }
        qsizetype close = i + 1;
        while (close < characters.size() && characters.at(close) != QStringLiteral("}"))
            ++close;
        // Without a closing brace the opening one is plain text, and the scan goes on right after
        // it.
        if (close >= characters.size()) {
            buffer += characters.at(i++);
            continue;
        }
        if (!buffer.isEmpty()) {
            pieces.append(Piece::literal(buffer));
            buffer.clear();
        }
        // A second opening brace before the close belongs to the token's text: "{a{b}" is one
        // piece.
        QString inner;
        for (qsizetype k = i + 1; k < close; ++k)
            inner += characters.at(k);
        pieces.append(Piece::tokenPiece(u'{' + inner + u'}', tokenNamed(inner)));
        i = close + 1;
    }
    if (!buffer.isEmpty())
        pieces.append(Piece::literal(buffer));
    return pieces;
}

} // namespace TemplateRuns
