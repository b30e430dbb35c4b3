#pragma once

#include <QString>
#include <QStringView>

// The rules every file and folder name that Orvel creates obeys, and the character classes the naming templates
// are checked with. White space, wherever names are trimmed, is Text::trimUnicodeSpaces: line breaks stay, so that
// validation still sees them. A name must be usable as one path component on the destination and on the file systems people
// move their footage to next, so the characters that Windows and macOS refuse are refused everywhere.
namespace NameRules {

// The eight characters no file or folder name may contain: : \ * ? " < > |. The slash is handled on its own.
const QString &illegalCharacters();
bool isIllegal(char32_t codePoint);

// General category Cc or Cf: tabs, line breaks, other controls and invisible format characters.
bool isControl(char32_t codePoint);
bool containsControl(QStringView text);

// Makes any text usable as one file or folder name: a slash, an illegal character or a control character becomes
// "-", white space is trimmed and leading dots are removed, so the name is never hidden. The result may be empty.
QString safeComponent(const QString &text);

} // namespace NameRules
