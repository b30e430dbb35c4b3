/*
 * Holds one table that ties each template token to its name and help text, and answers every
 * lookup from it except the alias. Going from token to text indexes the table by the enum's value,
 * while going from name to token searches it. Both the table and the list of tokens are built on
 * first use and then shared.
 */
#include "engine/TemplateToken.h"

#include <QHash>

namespace TemplateTokens {

namespace {

struct TokenText
{
    TemplateToken token;
    QString name;
    QString summary;
};

// Rows must stand in the enum's declaration order, since row() uses the token's value as the
// index: camera is 1 and so finds the second row. A token added to the enum needs its row at the
// same position, or the tokens after it get each other's texts.
const QList<TokenText> &table()
{
    static const QList<TokenText> rows{
        {TemplateToken::project, QStringLiteral("project"), QStringLiteral("Project name")},
        {TemplateToken::camera, QStringLiteral("camera"), QStringLiteral("Selected camera")},
        {TemplateToken::date, QStringLiteral("date"), QStringLiteral("Capture date (2026-10-25)")},
        {TemplateToken::year, QStringLiteral("year"), QStringLiteral("Year (2026)")},
        {TemplateToken::month, QStringLiteral("month"), QStringLiteral("Month (10)")},
        {TemplateToken::day, QStringLiteral("day"), QStringLiteral("Day (25)")},
        {TemplateToken::time, QStringLiteral("time"), QStringLiteral("Capture time (143005)")},
        {TemplateToken::type, QStringLiteral("type"), QStringLiteral("Video, Photo, Audio or Other")},
        {TemplateToken::card, QStringLiteral("card"), QStringLiteral("Card (volume) name")},
        {TemplateToken::original, QStringLiteral("original"), QStringLiteral("Original file name, no extension")},
        {TemplateToken::seq, QStringLiteral("seq"), QStringLiteral("Sequence number (0001); {seq:3} for 001")},
        {TemplateToken::ext, QStringLiteral("ext"), QStringLiteral("File extension (mp4)")},
    };
    return rows;
}

const TokenText &row(TemplateToken token)
{
    return table().at(static_cast<qsizetype>(token));
}

} // namespace

const QList<TemplateToken> &allCases()
{
    static const QList<TemplateToken> tokens = [] {
        QList<TemplateToken> list;
        for (const TokenText &text : table())
            list.append(text.token);
        return list;
    }();
    return tokens;
}

QString rawValue(TemplateToken token)
{
    return row(token).name;
}

QString summary(TemplateToken token)
{
    return row(token).summary;
}

std::optional<TemplateToken> fromRawValue(const QString &name)
{
    for (const TokenText &text : table()) {
        if (text.name == name)
            return text.token;
    }
    return std::nullopt;
}

// Kept out of the table, so an alias is never listed by allCases. The token found gives its
// present name: "shoot" leads to project, whose rawValue is "project". The match is exact, so
// "Shoot" finds none.
std::optional<TemplateToken> fromAlias(const QString &name)
{
    static const QHash<QString, TemplateToken> aliases{{QStringLiteral("shoot"), TemplateToken::project}};
    const auto it = aliases.constFind(name);
    if (it == aliases.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace TemplateTokens
