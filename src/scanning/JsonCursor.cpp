/*
 * Walks JSON text byte by byte without building a tree, moving m_at towards m_end and reporting
 * problems through syntaxError(). Strings take two passes: scanString() checks escapes and UTF-8
 * and records a Span of the raw bytes, and decode() turns such a span into UTF-16 in the shared
 * m_buffer, relying on those checks instead of repeating them. skipValue() passes over a whole
 * value with the same scanners, so skipped strings and numbers are checked like the ones that are
 * read.
 */
#include "scanning/JsonCursor.h"

#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Bytes a string holds as they are: ASCII except the quote and the backslash.
constexpr std::array<bool, 256> plainInString = [] {
    std::array<bool, 256> table{};
    // Bytes from 0x80 up stay false, which sends scanString() to the UTF-8 check. Control
    // characters count as plain.
    for (int c = 0; c < 0x80; ++c)
        table[size_t(c)] = c != '"' && c != '\\';
    return table;
}();

// Whether eight bytes are all plain in a string, tested at once: the ledger is mostly long runs of them.
bool plainWord(const uchar *at)
{
    constexpr quint64 ones = 0x0101010101010101, highs = 0x8080808080808080;
    quint64 word;
    // Copied because the position in the text need not be aligned for a 64-bit load.
    std::memcpy(&word, at, sizeof word);
    // The XOR turns a byte equal to the quote or backslash into 0. Subtracting 1 from 0 gives
    // 0xFF, and the mask with the complement keeps its high bit, which marks the hit. A borrow can
    // mark a neighbour too, but only beside a real hit. Adding the word itself catches bytes above
    // 0x7F.
    const quint64 quote = word ^ (ones * '"'), backslash = word ^ (ones * '\\');
    return ((((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | word) & highs) == 0;
}

// Length of the well-formed UTF-8 sequence that starts with a byte above 0x7F, or 0: no overlong forms, no
// surrogates, nothing beyond U+10FFFF, and nothing cut off by the end.
int utf8Length(const uchar *at, const uchar *end)
{
    const uchar lead = at[0];
    const auto follows = [at, end](qsizetype i, uchar low = 0x80, uchar high = 0xBF) {
        return end - at > i && at[i] >= low && at[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1) ? 2 : 0;
    // E0 A0 80 is U+0800, the smallest character that needs three bytes, so a lower second byte
    // would be overlong. ED 9F BF is U+D7FF, the last one before the surrogates.
    if (lead >= 0xE0 && lead <= 0xEF)
        return follows(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && follows(2) ? 3 : 0;
    if (lead >= 0xF0 && lead <= 0xF4)
        return follows(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Sets the bit that separates the cases, so "A" (0x41) becomes "a" (0x61).
    c |= 0x20;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The four hexadecimal digits of a \u escape, or -1.
int hexUnit(const uchar *at)
{
    // Reads up to four bytes without knowing the end; scanString() makes sure that they are there.
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(at[i]);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return unit;
}

// As the ledger has always judged a size: a whole number within 64 bits, after rounding to the nearest double.
std::optional<qint64> wholeNumber(double value)
{
    // The upper bound is excluded because 2^63 exists as a double but not as a qint64. The range
    // test is negated as a whole so that NaN, which fails every comparison, is refused as well.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0) || value != std::trunc(value))
        return std::nullopt;
    return qint64(value);
}

} // namespace

bool JsonCursor::startsWith(const char *word) const
{
    const size_t length = std::strlen(word);
    return size_t(m_end - m_at) >= length && std::memcmp(m_at, word, length) == 0;
}

void JsonCursor::skipByteOrderMark()
{
    if (m_end - m_at >= 3 && m_at[0] == 0xEF && m_at[1] == 0xBB && m_at[2] == 0xBF)
        m_at += 3;
}

// Expects m_at just behind the opening quote and leaves it just behind the closing one. The span
// excludes both quotes and points into the text itself.
bool JsonCursor::scanString(Span *span)
{
    const uchar *begin = m_at;
    bool escaped = false;
    for (;;) {
        while (m_end - m_at >= 8 && plainWord(m_at))
            m_at += 8;
        while (m_at < m_end && plainInString[*m_at])
            ++m_at;
        if (m_at == m_end)
            return syntaxError("unterminated string");
        if (*m_at == '"')
            break;
        if (*m_at == '\\') {
            // Remembered so that text() and view() know whether the raw bytes can stand for the
            // string.
            escaped = true;
            if (m_end - m_at < 2)
                return syntaxError("unterminated string");
            if (m_at[1] == 'u') {
                if (m_end - m_at < 6 || hexUnit(m_at + 2) < 0)
                    return syntaxError("invalid escape sequence");
                m_at += 6;
            } else {
                m_at += 2; // whatever the byte: an unknown escape stands for the byte itself
            }
            continue;
        }
        const int length = utf8Length(m_at, m_end);
        if (length == 0)
            return syntaxError("invalid UTF-8");
        m_at += length;
    }
    if (span)
        *span = Span{begin, m_at, escaped};
    ++m_at;
    return true;
}

// Takes only spans that scanString() filled: it reads the bytes after a backslash or a lead byte
// without looking for the end. Each call overwrites m_buffer, and the result counts the units
// written.
qsizetype JsonCursor::decode(const Span &span)
{
    m_buffer.resize(span.end - span.begin); // never more units than bytes
    char16_t *out = m_buffer.data();
    for (const uchar *at = span.begin; at < span.end;) {
        if (span.end - at >= 8 && plainWord(at)) {
            for (int i = 0; i < 8; ++i)
                *out++ = at[i];
            at += 8;
            continue;
        }
        const uchar c = *at;
        if (c < 0x80 && c != '\\') {
            *out++ = c;
            ++at;
        } else if (c == '\\') {
            const uchar escaped = at[1];
            at += 2;
            switch (escaped) {
            case 'b':
                *out++ = u'\b';
                break;
            case 'f':
                *out++ = u'\f';
                break;
            case 'n':
                *out++ = u'\n';
                break;
            case 'r':
                *out++ = u'\r';
                break;
            case 't':
                *out++ = u'\t';
                break;
            case 'u':
                *out++ = char16_t(hexUnit(at));
                at += 4;
                break;
            default:
                // The quote, backslash and slash, and any unknown escape, stand for the byte itself (one above
                // 0x7F for that Latin-1 character), as they always did.
                *out++ = escaped;
            }
        } else if (c < 0xE0) {
            *out++ = char16_t((c & 0x1F) << 6 | (at[1] & 0x3F));
            at += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t((c & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
            at += 3;
        } else {
            // F0 9F 98 80 gives 0x1F000 + 0x600 = U+1F600, stored as the pair D83D DE00.
            const char32_t code = char32_t(c & 0x07) << 18 | char32_t(at[1] & 0x3F) << 12 |
                                  char32_t(at[2] & 0x3F) << 6 | char32_t(at[3] & 0x3F);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            at += 4;
        }
    }
    return out - m_buffer.data();
}

QString JsonCursor::text(const Span &span)
{
    // QString::fromUtf8 drops a leading byte order mark; the ledger has always been read that way.
    if (!span.escaped)
        return QString::fromUtf8(reinterpret_cast<const char *>(span.begin), span.end - span.begin);
    return QString(reinterpret_cast<const QChar *>(m_buffer.data()), decode(span));
}

QStringView JsonCursor::view(const Span &span)
{
    Span rest = span;
    if (!span.escaped && span.end - span.begin >= 3 && span.begin[0] == 0xEF && span.begin[1] == 0xBB &&
        span.begin[2] == 0xBF)
        rest.begin += 3; // as text() does
    return QStringView(m_buffer.data(), decode(rest));
}

// Returns true for any number it can read; `whole` stays empty-handed for one like 1.5, which is
// valid JSON but not a whole number.
bool JsonCursor::scanNumber(std::optional<qint64> *whole)
{
    const uchar *begin = m_at;
    const auto digits = [this] {
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
    };
    if (next('-'))
        ++m_at;
    const uchar *integer = m_at;
    // A leading zero ends the integer part, so "012" is read as 0 and "12" stays unread.
    if (next('0'))
        ++m_at;
    else
        digits();
    bool plain = m_at != integer;
    if (next('.')) {
        plain = false;
        ++m_at;
        digits();
    }
    if (next('e') || next('E')) {
        plain = false;
        ++m_at;
        if (next('+') || next('-'))
            ++m_at;
        digits();
    }
    const char *first = reinterpret_cast<const char *>(begin);
    const char *last = reinterpret_cast<const char *>(m_at);
    if (plain) {
        qint64 value = 0;
        // Digits alone are read as an integer, which keeps 9007199254740993 exact where a double
        // would round it. A value beyond 64 bits falls through to the double: -9223372036854775809
        // rounds to the smallest qint64 and is accepted, 9223372036854775808 gives no whole
        // number.
        if (std::from_chars(first, last, value).ec == std::errc()) {
            if (whole)
                *whole = value;
            return true;
        }
    }
    double value = 0;
    const auto [end, failure] = std::from_chars(first, last, value);
    // "1e" fails because the conversion stops before the "e", and "1e999" because it exceeds a
    // double.
    if (failure != std::errc() || end != last) {
        m_at = begin;
        return syntaxError("illegal number");
    }
    if (whole)
        *whole = wholeNumber(value);
    return true;
}

bool JsonCursor::literal(const char *word)
{
    if (!startsWith(word))
        return syntaxError("illegal value");
    m_at += std::strlen(word);
    return true;
}

// The caller skips white space first; afterwards m_at stands behind the colon, before the value.
bool JsonCursor::member(Span *name)
{
    if (!next('"'))
        return syntaxError("missing key");
    ++m_at;
    if (!scanString(name))
        return false;
    skipSpace();
    if (!next(':'))
        return syntaxError("missing colon");
    ++m_at;
    return true;
}

bool JsonCursor::skipValue(int depth)
{
    // One bit for each open level replaces recursion, so deep input does not use up the call
    // stack.
    std::bitset<nestingLimit> isObject; // of each array or object opened here
    int open = 0;
    for (;;) {
        skipSpace();
        if (m_at == m_end)
            return syntaxError("missing value");
        switch (*m_at) {
        case '[':
        case '{':
            // Tested before the bit is written, which keeps the index below the bitset's size.
            // `depth` adds the levels the caller has already entered.
            if (depth + open >= nestingLimit)
                return syntaxError("too deeply nested");
            isObject[size_t(open)] = *m_at == '{';
            ++open;
            ++m_at;
            skipSpace();
            // An empty container is complete at once and is handled below like any other finished
            // value.
            if (next(isObject[size_t(open - 1)] ? '}' : ']')) {
                ++m_at;
                --open;
                break;
            }
            if (isObject[size_t(open - 1)] && !member(nullptr))
                return false;
            continue;
        case '"':
            ++m_at;
            if (!scanString(nullptr))
                return false;
            break;
        case 't':
            if (!literal("true"))
                return false;
            break;
        case 'f':
            if (!literal("false"))
                return false;
            break;
        case 'n':
            if (!literal("null"))
                return false;
            break;
        case ',':
        // Reached when a value is due, as after the comma in "[1,]".
        case ']':
        case '}':
            return syntaxError("missing value");
        default:
            if (!atNumber())
                return syntaxError("illegal value");
            if (!scanNumber(nullptr))
                return false;
        }
        // After a value: close what ends here, then go on to the next value.
        for (;;) {
            // The value that was asked for is complete; what follows it is left unread.
            if (open == 0)
                return true;
            skipSpace();
            const bool object = isObject[size_t(open - 1)];
            if (next(object ? '}' : ']')) {
                ++m_at;
                --open;
                // Closing a container finishes a value of the one around it, so the checks repeat:
                // in "[[1]]" `open` goes from 2 to 1 to 0 without another value being read.
                continue;
            }
            if (m_at == m_end)
                return syntaxError(object ? "unterminated object" : "unterminated array");
            if (!next(','))
                return syntaxError("missing comma");
            ++m_at;
            if (object) {
                skipSpace();
                if (!member(nullptr))
                    return false;
            }
            // Leaves only the inner loop; the outer one then reads the value after the comma.
            break;
        }
    }
}
