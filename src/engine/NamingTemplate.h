#pragma once

#include "engine/TemplateToken.h"

#include <QList>
#include <QString>

#include <optional>

// One piece of a template level: literal text, or a token with its optional padding ({seq:3}).
struct TemplatePart
{
    enum class Kind { literal, token };

    Kind kind = Kind::literal;
    QString text;                              // literal parts only; never empty in a parsed template
    TemplateToken token = TemplateToken::project; // token parts only
    std::optional<int> padding;                // the seq token written with a number only, 1 to 9

    static TemplatePart literal(const QString &text);
    static TemplatePart tokenPart(TemplateToken token, std::optional<int> padding = std::nullopt);

    bool isLiteral() const { return kind == Kind::literal; }
    bool is(TemplateToken t) const { return kind == Kind::token && token == t; }

    friend bool operator==(const TemplatePart &a, const TemplatePart &b);
};

using TemplateLevel = QList<TemplatePart>;

// One problem the parser found, worded for the user. An error makes the template unusable; a warning does not.
struct TemplateIssue
{
    enum class Severity { error, warning };

    Severity severity = Severity::error;
    QString message;

    friend bool operator==(const TemplateIssue &, const TemplateIssue &) = default;
};

struct TemplateParseResult;

// A parsed template: exists only for text without errors. The parser is the only judge of whether a template text
// is usable; everything downstream works on this form.
struct NamingTemplate
{
    enum class Kind { folder, file };

    using ParseResult = TemplateParseResult;

    Kind kind = Kind::file;
    QString raw;                     // the text with white space trimmed at both ends
    QList<TemplateLevel> components; // a folder template: one level per "/" piece; a file template: exactly one

    static ParseResult parse(const QString &text, Kind kind);

    // One level, scanned left to right; appends its issues in scan order.
    static TemplateLevel parseComponent(const QString &level, Kind kind, QList<TemplateIssue> &issues);

    // The text between a pair of braces; none (with one issue added) when it is not a usable token.
    static std::optional<TemplatePart> parseToken(const QString &inner, Kind kind, QList<TemplateIssue> &issues);

    bool contains(TemplateToken token) const;

    friend bool operator==(const NamingTemplate &, const NamingTemplate &) = default;
};

struct TemplateParseResult
{
    std::optional<NamingTemplate> parsed; // present exactly when no issue is an error
    QList<TemplateIssue> issues;          // in scan order, each message once
};
