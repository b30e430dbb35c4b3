#include "platform/Text.h"

#include <cstring>

#include <QTextBoundaryFinder>

namespace Text {

QString normalized(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return normalized(a) == normalized(b);
}

namespace {

// UTF-16 puts U+E000…U+FFFF above the surrogates that encode U+10000 and beyond. Moving the surrogates to the top of
// the 16-bit range makes unit order agree with code-point order without decoding.
inline char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xD800) {
        if (unit >= 0xE000)
            return char16_t(unit - 0x800);
        return char16_t(unit + 0x2000);
    }
    return unit;
}

} // namespace

int compareCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    // Sorted paths share long beginnings: skip the equal part four units at a time.
    qsizetype i = 0;
    while (i + 4 <= n && std::memcmp(pa + i, pb + i, 4 * sizeof(QChar)) == 0)
        i += 4;
    for (; i < n; ++i) {
        const char16_t ua = pa[i].unicode();
        const char16_t ub = pb[i].unicode();
        if (ua != ub)
            return codePointRank(ua) < codePointRank(ub) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool lessByCodePoint(const QString &a, const QString &b)
{
    return compareCodePoints(a, b) < 0;
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimUnicodeSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString lowercased(const QString &text)
{
    // QString applies the full mappings of SpecialCasing, not only the one-to-one ones.
    return text.toLower();
}

QString uppercased(const QString &text)
{
    return text.toUpper();
}

std::optional<qint64> decimalInteger(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (digitsFrom == text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = text.size();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

QString leftGraphemes(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    if (text.size() <= count)
        return text; // a grapheme has at least one UTF-16 unit, so this text has at most count of them
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count && end < text.size(); ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace Text
