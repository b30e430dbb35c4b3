/*
 * Builds a compact name in one pass over user-perceived characters, with a single flag carrying
 * word starts from one character to the next. Trimming the hyphens and cutting to length follow
 * once the pass is done.
 */
#include "engine/Renamer.h"

#include "platform/Text.h"

namespace Renamer {

namespace {

bool startsWithLetter(const QString &character)
{
    // A letter outside the basic plane takes two UTF-16 units, which must be joined before it can
    // be classified. The character must not be empty.
    const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
                               ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                               : character.at(0).unicode();
    return QChar::isLetter(first);
}

bool isAsciiDigit(const QString &character)
{
    return character.size() == 1 && character.at(0) >= u'0' && character.at(0) <= u'9';
}

} // namespace

QString sanitizeName(const QString &name, int maxLength)
{
    QStringList kept;
    bool capitaliseNext = true;
    for (const QString &character : Text::graphemes(name)) {
        if (character == u"-") {
            // A hyphen leaves the flag as it was: "a-b" gives "A-b", but "a -b" gives "A-B".
            kept.append(character);
        } else if (startsWithLetter(character) || isAsciiDigit(character)) {
            kept.append(capitaliseNext ? Text::uppercased(character) : character);
            capitaliseNext = false;
        } else {
            capitaliseNext = true;
        }
    }
    while (!kept.isEmpty() && kept.front() == u"-")
        kept.removeFirst();
    while (!kept.isEmpty() && kept.back() == u"-")
        kept.removeLast();
    // Upper-casing can turn one character into several ("ß" into "SS"); the limit counts what the user sees.
    return Text::leftGraphemes(kept.join(QString()), std::max(maxLength, 0));
}

} // namespace Renamer
