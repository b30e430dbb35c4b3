/*
 * Rewrites the old token by pattern, without parsing the template, then removes the repetition
 * this can leave: inside a level for both kinds, between levels for folder templates only.
 */
#include "engine/TemplateMigration.h"

#include "platform/Text.h"

#include <QRegularExpression>
#include <QStringList>

namespace TemplateMigration {

namespace {

// Spaces inside the braces are allowed too, so "{ Shoot }" matches.
const QRegularExpression &shootPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\s*shoot\\s*\\}"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &doubledProject()
{
    static const QRegularExpression pattern(QStringLiteral("\\{project\\}[_\\- ]?\\{project\\}"));
    return pattern;
}

// One pass is not enough: matches don't overlap, so "{project}_{project}_{project}" first becomes
// "{project}_{project}" and only the second pass leaves "{project}".
QString collapseDoubled(QString text)
{
    for (;;) {
        const QString before = text;
        text.replace(doubledProject(), QStringLiteral("{project}"));
        if (text == before)
            return text;
    }
}

bool isProjectLevel(const QString &level)
{
    return Text::trimUnicodeSpaces(level) == u"{project}";
}

} // namespace

QString migrate(const QString &text, NamingTemplate::Kind kind)
{
    if (!text.contains(shootPattern()))
        return text;
    QString rewritten = text;
    rewritten.replace(shootPattern(), QStringLiteral("{project}"));
    if (kind == NamingTemplate::Kind::file)
        return collapseDoubled(rewritten);

    QStringList kept;
    for (const QString &piece : rewritten.split(u'/')) {
        const QString level = collapseDoubled(piece);
        // Compared with the last level kept, so "{project}/{shoot}/{shoot}/{date}" ends as
        // "{project}/{date}"; an empty level between two project levels keeps both.
        if (isProjectLevel(level) && !kept.isEmpty() && isProjectLevel(kept.back()))
            continue;
        kept.append(level);
    }
    return kept.join(u'/');
}

} // namespace TemplateMigration
