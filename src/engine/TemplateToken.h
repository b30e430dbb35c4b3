#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tokens of the naming-template language, in the order the naming settings list them.
enum class TemplateToken {
    project,
    camera,
    date,
    year,
    month,
    day,
    time,
    type,
    card,
    original,
    seq,
    ext,
};

namespace TemplateTokens {

// All twelve tokens in declaration order.
const QList<TemplateToken> &allCases();

// The token's lower-case name, its identity in template text ("project", "seq").
QString rawValue(TemplateToken token);

// The help text the naming settings show next to the token.
QString summary(TemplateToken token);

// The token named exactly so (lower case, no alias); none otherwise.
std::optional<TemplateToken> fromRawValue(const QString &name);

// Older names that still stand for a token: "shoot" for project. Only the parser reads them.
std::optional<TemplateToken> fromAlias(const QString &name);

} // namespace TemplateTokens
