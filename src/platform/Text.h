#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Text rules the whole program shares. Names on cards come from many systems, so equality must not depend on how a
// name was composed, and ordering must not depend on a locale or on UTF-16's surrogate layout.
namespace Text {

// Equal under Unicode canonical equivalence ("é" precomposed equals "e" + combining acute).
bool canonicallyEqual(const QString &a, const QString &b);

// Canonical composition (NFC): the form in which names are compared and sorted.
QString normalized(const QString &text);

// Three-way comparison by Unicode code point, no locale: negative, zero or positive.
int compareCodePoints(const QString &a, const QString &b);
bool lessByCodePoint(const QString &a, const QString &b);

// Strips spaces and tabs only; line breaks stay so that validation can still see and reject them.
QString trimSpacesAndTabs(const QString &text);

// Strips the tab and every Unicode space separator (U+0020, U+00A0, U+2000…U+200A, U+3000, …) from both ends; line
// breaks stay, as above.
QString trimUnicodeSpaces(const QString &text);

// Full Unicode case mapping ("ß" upper-cases to "SS", "İ" lower-cases to "i̇").
QString lowercased(const QString &text);
QString uppercased(const QString &text);

// A whole decimal integer as a person types it: an optional "+" or "-", then ASCII digits only, within 64 bits.
std::optional<qint64> decimalInteger(const QString &text);

// The user-perceived characters (extended grapheme clusters) of a text, in order: what a length limit counts.
QStringList graphemes(const QString &text);

// The first count user-perceived characters of a text (all of it when it has no more).
QString leftGraphemes(const QString &text, qsizetype count);

} // namespace Text
