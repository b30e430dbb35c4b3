/*
 * Turns the text of a folder or file template into levels of literal and token parts, and words
 * the problems met on the way. parse trims and splits the text, parseComponent reads one level and
 * parseToken the inside of one pair of braces. They share one list of issues and mostly carry on
 * after an error, so that several problems can be shown at once. A single error withholds the
 * template, while a warning is returned along with it.
 */
#include "engine/NamingTemplate.h"

#include "platform/Text.h"
#include "scanning/NameRules.h"

namespace {

using Severity = TemplateIssue::Severity;

TemplateIssue error(const QString &message)
{
    return {Severity::error, message};
}

QString missingCloseMessage()
{
    return QStringLiteral("A “{” is missing its closing “}”.");
}

// Every offending character of a literal run is reported; repeats are removed once the whole template is read.
void checkLiteral(const QString &literal, QList<TemplateIssue> &issues)
{
    for (const QString &character : Text::graphemes(literal)) {
        // Folder templates are split at "/" before they get here, so only a file template's
        // literal can hold one, which is why the message speaks of the file name.
        if (character.contains(u'/')) {
            issues.append(error(QStringLiteral(
                "“/” isn’t allowed in the file name. Use the folder structure for folders.")));
            continue;
        }
        const auto illegal = std::find_if(character.cbegin(), character.cend(),
                                          [](QChar c) { return NameRules::isIllegal(c.unicode()); });
        if (illegal != character.cend()) {
            issues.append(error(u"“" + QString(*illegal) + u"” isn’t allowed in file or folder names."));
            continue;
        }
        if (NameRules::containsControl(character))
            issues.append(error(QStringLiteral("Names can’t contain tabs or line breaks.")));
    }
}

// Has to run before a token is appended, or the literal text would land behind it. It never adds
// an empty literal part.
void flushLiteral(QString &pending, TemplateLevel &parts, QList<TemplateIssue> &issues)
{
    if (pending.isEmpty())
        return;
    checkLiteral(pending, issues);
    parts.append(TemplatePart::literal(pending));
    pending.clear();
}

// Keeps the first of each message and the order, so a character used wrongly five times is
// reported once.
QList<TemplateIssue> withoutRepeats(const QList<TemplateIssue> &issues)
{
    QList<TemplateIssue> kept;
    for (const TemplateIssue &issue : issues) {
        const bool seen = std::any_of(kept.cbegin(), kept.cend(),
                                      [&](const TemplateIssue &k) { return k.message == issue.message; });
        if (!seen)
            kept.append(issue);
    }
    return kept;
}

qsizetype countOf(const TemplateLevel &level, TemplateToken token)
{
    return std::count_if(level.cbegin(), level.cend(), [&](const TemplatePart &p) { return p.is(token); });
}

} // namespace

TemplatePart TemplatePart::literal(const QString &text)
{
    TemplatePart part;
    part.text = text;
    return part;
}

TemplatePart TemplatePart::tokenPart(TemplateToken token, std::optional<int> padding)
{
    TemplatePart part;
    part.kind = Kind::token;
    part.token = token;
    part.padding = padding;
    return part;
}

bool operator==(const TemplatePart &a, const TemplatePart &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == TemplatePart::Kind::literal)
        return a.text == b.text;
    // Padding counts, so "{seq}" and "{seq:3}" are different parts. Fields that the kind doesn't
    // use are never compared.
    return a.token == b.token && a.padding == b.padding;
}

bool NamingTemplate::contains(TemplateToken token) const
{
    return std::any_of(components.cbegin(), components.cend(),
                       [&](const TemplateLevel &level) { return countOf(level, token) > 0; });
}

std::optional<TemplatePart> NamingTemplate::parseToken(const QString &inner, Kind kind, QList<TemplateIssue> &issues)
{
    const qsizetype colon = inner.indexOf(u':');
    // `written` stays as typed for the error message, while the lookup ignores case and outer
    // spaces: "{ SEQ : 3 }" is looked up as "seq" with the number "3".
    const QString written = colon < 0 ? inner : inner.left(colon);
    const QString name = Text::lowercased(Text::trimUnicodeSpaces(written));
    if (name.isEmpty()) {
        issues.append(error(QStringLiteral("“{}” is an empty token. Pick one from the list below.")));
        return std::nullopt;
    }
    // The token's own name is tried first, so an alias can't take its place.
    std::optional<TemplateToken> token = TemplateTokens::fromRawValue(name);
    if (!token)
        token = TemplateTokens::fromAlias(name);
    if (!token) {
        issues.append(error(u"{" + written + u"} isn’t a known token."));
        return std::nullopt;
    }
    std::optional<int> padding;
    if (colon >= 0) {
        if (*token != TemplateToken::seq) {
            issues.append(error(QStringLiteral("Only {seq} can take a number, like {seq:3}.")));
            return std::nullopt;
        }
        const std::optional<qint64> number = Text::decimalInteger(Text::trimUnicodeSpaces(inner.mid(colon + 1)));
        // 1 and 9 are both accepted, 0 and 10 are not. The check has to come before the value is
        // narrowed to int.
        if (!number || *number < 1 || *number > 9) {
            issues.append(error(QStringLiteral("{seq:…} needs a number from 1 to 9, like {seq:3}.")));
            return std::nullopt;
        }
        padding = int(*number);
    }
    // Checked after the number, so "{seq:12}" in a folder is reported for its number and not for
    // its place.
    if (*token == TemplateToken::seq && kind == Kind::folder) {
        issues.append(error(QStringLiteral("{seq} only works in the file name.")));
        return std::nullopt;
    }
    return TemplatePart::tokenPart(*token, padding);
}

TemplateLevel NamingTemplate::parseComponent(const QString &level, Kind kind, QList<TemplateIssue> &issues)
{
    TemplateLevel parts;
    QString pending;
    qsizetype i = 0;
    while (i < level.size()) {
        const QChar c = level.at(i);
        if (c == u'{') {
            const qsizetype close = level.indexOf(u'}', i);
            if (close < 0) {
                issues.append(error(missingCloseMessage()));
                // With no "}" left in the level no further token can follow, so the rest, "{"
                // included, is kept as literal text, which flushLiteral still checks for
                // characters that aren't allowed.
                pending += level.mid(i);
                break;
            }
            const QString inner = level.mid(i + 1, close - i - 1);
            // In "{a{b}" the inner text is "a{b", which means the first brace was never closed.
            // The whole run up to the "}" is skipped.
            if (inner.contains(u'{')) {
                issues.append(error(missingCloseMessage()));
            } else if (const std::optional<TemplatePart> part = parseToken(inner, kind, issues)) {
                // Flushed only once the token is accepted. After a refused token the text on both
                // sides runs together, which doesn't matter because the error already withholds
                // the template.
                flushLiteral(pending, parts, issues);
                parts.append(*part);
            }
            i = close + 1;
            continue;
        }
        // The stray brace is reported here and left out of the literal text.
        if (c == u'}')
            issues.append(error(QStringLiteral("There’s a “}” without a matching “{”.")));
        else
            pending += c;
        ++i;
    }
    flushLiteral(pending, parts, issues);

    // Trimmed again because parse trims only the template as a whole: in "a/ .b" the second level
    // arrives as " .b".
    if (!parts.isEmpty() && parts.front().isLiteral()
        && Text::trimUnicodeSpaces(parts.front().text).startsWith(u'.')) {
        issues.append(error(QStringLiteral("Names can’t start with “.” — the file or folder would be hidden.")));
    }
    return parts;
}

NamingTemplate::ParseResult NamingTemplate::parse(const QString &text, Kind kind)
{
    NamingTemplate parsed;
    parsed.kind = kind;
    parsed.raw = Text::trimUnicodeSpaces(text);

    QList<TemplateIssue> issues;
    QStringList levels;
    if (kind == Kind::file) {
        // Returns at once, as there is no level to read. An empty folder template is accepted
        // instead and has no levels.
        if (parsed.raw.isEmpty())
            return {std::nullopt, {error(QStringLiteral("The file name can’t be empty."))}};
        levels = {parsed.raw};
    } else if (!parsed.raw.isEmpty()) {
        // "a//b" becomes "a", "" and "b". The empty level is reported once here and skipped in the
        // loop below, so the other levels are still checked.
        levels = parsed.raw.split(u'/');
        const bool anyEmpty = std::any_of(levels.cbegin(), levels.cend(), [](const QString &level) {
            return Text::trimUnicodeSpaces(level).isEmpty();
        });
        if (anyEmpty)
            issues.append(error(QStringLiteral(
                "A folder level is empty. Check for “//” or a “/” at the start or end.")));
    }

    qsizetype seqCount = 0;
    for (const QString &level : std::as_const(levels)) {
        if (Text::trimUnicodeSpaces(level).isEmpty())
            continue;
        const TemplateLevel parts = parseComponent(level, kind, issues);
        seqCount += countOf(parts, TemplateToken::seq);
        parsed.components.append(parts);
    }

    if (kind == Kind::file) {
        if (seqCount > 1)
            issues.append(error(QStringLiteral("Use {seq} only once.")));
        // Needs the components filled by the loop above. The endings named in the warning are the
        // ones NameBook::unique adds.
        if (!parsed.contains(TemplateToken::seq) && !parsed.contains(TemplateToken::original))
            issues.append({Severity::warning,
                           QStringLiteral("Without {seq} or {original}, files that would get the same name get "
                                          "“_2”, “_3”… added.")});
    }

    issues = withoutRepeats(issues);
    const bool failed = std::any_of(issues.cbegin(), issues.cend(),
                                    [](const TemplateIssue &issue) { return issue.severity == Severity::error; });
    if (failed)
        return {std::nullopt, issues};
    return {parsed, issues};
}
