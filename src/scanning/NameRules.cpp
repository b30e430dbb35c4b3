#include "scanning/NameRules.h"

#include "platform/Text.h"

namespace NameRules {

namespace {

// The code point that starts at index i, and how many UTF-16 units it takes. A lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool anyCodePoint(QStringView text, bool (*test)(char32_t))
{
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        if (test(codePointAt(text, i, &units)))
            return true;
    }
    return false;
}

bool isSlash(char32_t codePoint)
{
    return codePoint == U'/';
}

bool isUnsafe(char32_t codePoint)
{
    return isSlash(codePoint) || isIllegal(codePoint) || isControl(codePoint);
}

} // namespace

const QString &illegalCharacters()
{
    static const QString characters = QStringLiteral(":\\*?\"<>|");
    return characters;
}

bool isIllegal(char32_t codePoint)
{
    return codePoint < 0x80 && illegalCharacters().contains(QChar(char16_t(codePoint)));
}

bool isControl(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool containsControl(QStringView text)
{
    return anyCodePoint(text, isControl);
}

QString safeComponent(const QString &text)
{
    // A whole user-perceived character goes when any of its code points is unsafe, so that no combining mark can
    // hide a slash or a control character from the check.
    QString replaced;
    replaced.reserve(text.size());
    for (const QString &character : Text::graphemes(text))
        replaced += anyCodePoint(character, isUnsafe) ? QStringLiteral("-") : character;

    // Trimming can uncover another dot (". .x"), and a name that starts with a dot is hidden: repeat until neither
    // white space nor a dot leads.
    QString result = Text::trimUnicodeSpaces(replaced);
    while (result.startsWith(u'.')) {
        while (result.startsWith(u'.'))
            result.remove(0, 1);
        result = Text::trimUnicodeSpaces(result);
    }
    return result;
}

} // namespace NameRules
