#pragma once

#include "engine/TemplateToken.h"

#include <QList>
#include <QString>

#include <optional>

// A template text cut into literal runs and braced tokens, for drawing only: any text is accepted and nothing is
// reported. Whether a template is usable is the parser's question.
namespace TemplateRuns {

struct Piece
{
    enum class Kind { literal, token };
    Kind kind = Kind::literal;
    QString text;                       // literal: the run; token: the raw text with its braces
    std::optional<TemplateToken> token; // token pieces: the recognised token, if any

    static Piece literal(const QString &text) { return {Kind::literal, text, std::nullopt}; }
    static Piece tokenPiece(const QString &raw, std::optional<TemplateToken> token) { return {Kind::token, raw, token}; }
    friend bool operator==(const Piece &, const Piece &) = default;
};

QList<Piece> split(const QString &text);

} // namespace TemplateRuns
