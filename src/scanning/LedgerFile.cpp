#include "scanning/LedgerFile.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>

namespace LedgerFile {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil-date algorithms): every save
// encodes the whole ledger, many thousand entries, and the quit waits for the last save, so dates are not formatted
// through QDateTime.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = qint64(yoe) + era * 400 + (m <= 2);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Appends to a buffer through a raw cursor: the ledger is encoded whole at every save, and QByteArray's per-character
// append would dominate the time.
class Writer
{
public:
    explicit Writer(qsizetype expected) { m_buffer.resize(std::max<qsizetype>(expected, 64)); }

    // Makes room for `count` more bytes.
    void reserve(qsizetype count)
    {
        if (m_size + count > m_buffer.size())
            m_buffer.resize(std::max(m_buffer.size() * 2, m_size + count));
        m_data = m_buffer.data();
    }
    void put(char c) { m_data[m_size++] = c; }
    void put(const char *text, qsizetype length)
    {
        std::memcpy(m_data + m_size, text, size_t(length));
        m_size += length;
    }
    template<qsizetype N>
    void literal(const char (&text)[N])
    {
        reserve(N - 1);
        put(text, N - 1);
    }
    void digits(qint64 value, int width)
    {
        char buffer[24];
        int n = 0;
        const bool negative = value < 0;
        quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
        do {
            buffer[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        reserve(n + width + 1);
        if (negative)
            put('-');
        for (int i = n; i < width; ++i)
            put('0');
        while (n > 0)
            put(buffer[--n]);
    }
    QByteArray take()
    {
        m_buffer.truncate(m_size);
        return std::move(m_buffer);
    }

private:
    QByteArray m_buffer;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

void appendDate(Writer &out, const QDateTime &when)
{
    const qint64 seconds = floorDiv(when.toMSecsSinceEpoch(), 1000);
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 inDay = seconds - days * 86400;
    qint64 year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    out.digits(year, 4);
    out.literal("-");
    out.digits(month, 2);
    out.literal("-");
    out.digits(day, 2);
    out.literal("T");
    out.digits(inDay / 3600, 2);
    out.literal(":");
    out.digits(inDay / 60 % 60, 2);
    out.literal(":");
    out.digits(inDay % 60, 2);
    out.literal("Z");
}

// A JSON string in UTF-8 with "/" escaped, as the file has always been written.
void appendString(Writer &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    out.reserve(size * 6 + 2); // the longest form of one unit is "\u001f"; a surrogate pair gives 4 bytes for 2
    out.put('"');
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\' && c != u'/') {
                out.put(char(c));
                continue;
            }
            out.put('\\');
            switch (c) {
            case u'"':
            case u'\\':
            case u'/':
                out.put(char(c));
                break;
            case u'\b':
                out.put('b');
                break;
            case u'\f':
                out.put('f');
                break;
            case u'\n':
                out.put('n');
                break;
            case u'\r':
                out.put('r');
                break;
            case u'\t':
                out.put('t');
                break;
            default:
                out.put("u00", 3);
                out.put(hex[c >> 4]);
                out.put(hex[c & 0xF]);
            }
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        if (c < 0x800) {
            out.put(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.put(char(0xE0 | (c >> 12)));
            out.put(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.put(char(0xF0 | (c >> 18)));
            out.put(char(0x80 | ((c >> 12) & 0x3F)));
            out.put(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.put(char(0x80 | (c & 0x3F)));
    }
    out.put('"');
}

QString quoted(QLatin1String key)
{
    return u'“' + QString(key) + u'”';
}

// The reader below accepts exactly what Qt's JSON parser accepted when it read the ledger, so that no ledger that
// loaded before stops loading: its laxer corners (raw control characters in strings, unknown escapes standing for
// themselves, lone surrogates from \u escapes, numbers such as ".5" or "5.") are kept on purpose.

// Qt's parser refused more nested arrays and objects than this.
constexpr int nestingLimit = 1024;

// No accepted entry is shorter than this: the seven keys every entry has, their separators and a date.
constexpr qsizetype shortestEntry = 128;

// Bytes a string holds as they are: ASCII except the quote and the backslash.
constexpr std::array<bool, 256> plainInString = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x80; ++c)
        table[size_t(c)] = c != '"' && c != '\\';
    return table;
}();

// Whether eight bytes are all plain in a string, tested at once: the ledger is mostly long runs of them.
bool plainWord(const uchar *at)
{
    constexpr quint64 ones = 0x0101010101010101, highs = 0x8080808080808080;
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    const quint64 quote = word ^ (ones * '"'), backslash = word ^ (ones * '\\');
    return ((((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | word) & highs) == 0;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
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
    c |= 0x20;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The four hexadecimal digits of a \u escape, or -1.
int hexUnit(const uchar *at)
{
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
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0) || value != std::trunc(value))
        return std::nullopt;
    return qint64(value);
}

enum class Key {
    other,
    sourceKey,
    cardName,
    sourceRelativePath,
    destinationPath,
    sha256,
    size,
    offloadedAt,
    copyModifiedMsecs,
    copyFileSystem,
    copyPathInFileSystem,
    copyPlaceTakenLater,
    count,
};

// The keys differ in length, so the length picks the one candidate.
Key keyNamed(const char *name, qsizetype length)
{
    const auto is = [name](const char *key) { return std::memcmp(name, key, std::strlen(key)) == 0; };
    switch (length) {
    case 4:
        return is("size") ? Key::size : Key::other;
    case 6:
        return is("sha256") ? Key::sha256 : Key::other;
    case 8:
        return is("cardName") ? Key::cardName : Key::other;
    case 9:
        return is("sourceKey") ? Key::sourceKey : Key::other;
    case 11:
        return is("offloadedAt") ? Key::offloadedAt : Key::other;
    case 14:
        return is("copyFileSystem") ? Key::copyFileSystem : Key::other;
    case 15:
        return is("destinationPath") ? Key::destinationPath : Key::other;
    case 19:
        return is("copyPlaceTakenLater") ? Key::copyPlaceTakenLater : Key::other;
    case 20:
        return is("copyPathInFileSystem") ? Key::copyPathInFileSystem : Key::other;
    case 17:
        return is("copyModifiedMsecs") ? Key::copyModifiedMsecs : Key::other;
    case 18:
        return is("sourceRelativePath") ? Key::sourceRelativePath : Key::other;
    default:
        return Key::other;
    }
}

// A string as it stands between its quotes, already checked.
struct Span
{
    const uchar *begin = nullptr;
    const uchar *end = nullptr;
    bool escaped = false;
};

// One pass over the file: checks the syntax of everything, builds entries as it goes and stops building at the
// first entry that is not a copy, while still reading on, because a syntax error further on is the better reason.
class Reader
{
public:
    explicit Reader(const QByteArray &json)
        : m_begin(reinterpret_cast<const uchar *>(json.constData())), m_at(m_begin), m_end(m_begin + json.size())
    {
    }

    Expected<QList<LedgerEntry>> read()
    {
        const auto fail = [](const QString &reason) -> Expected<QList<LedgerEntry>> { return Failure{reason}; };
        // White space as QByteArray::trimmed sees it.
        if (std::all_of(m_at, m_end, [](uchar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
            return fail(QStringLiteral("the file is empty"));
        if (m_end - m_at >= 3 && m_at[0] == 0xEF && m_at[1] == 0xBB && m_at[2] == 0xBF)
            m_at += 3;
        skipSpace();
        bool parsed = false;
        if (m_at < m_end && *m_at == '[') {
            parsed = readEntries();
        } else if (m_at < m_end && *m_at == '{') {
            parsed = skipValue(0);
            m_invalid = QStringLiteral("the file does not hold a list of copies");
        } else {
            syntaxError("illegal value");
        }
        if (parsed) {
            skipSpace();
            if (m_at < m_end)
                parsed = syntaxError("garbage at the end of the document");
        }
        if (!parsed)
            return fail(QLatin1String(m_reason) + QStringLiteral(" at offset ") + QString::number(m_at - m_begin));
        if (!m_invalid.isEmpty())
            return fail(m_invalid);
        return Expected{std::move(m_entries)};
    }

private:
    enum class Found : unsigned char { absent, wrongType, present };

    bool syntaxError(const char *reason)
    {
        m_reason = reason;
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && isJsonSpace(char(*m_at)))
            ++m_at;
    }

    // Whether the next byte is `c`.
    bool next(char c) const { return m_at < m_end && *m_at == uchar(c); }

    // From just after the opening quote to just after the closing one.
    bool scanString(Span *span)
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

    // Decodes a checked string into the reused buffer and gives its length in UTF-16 units.
    qsizetype decode(const Span &span)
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
                const char32_t code = char32_t(c & 0x07) << 18 | char32_t(at[1] & 0x3F) << 12 |
                                      char32_t(at[2] & 0x3F) << 6 | char32_t(at[3] & 0x3F);
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
                at += 4;
            }
        }
        return out - m_buffer.data();
    }

    QString text(const Span &span)
    {
        // QString::fromUtf8 drops a leading byte order mark; the ledger has always been read that way.
        if (!span.escaped)
            return QString::fromUtf8(reinterpret_cast<const char *>(span.begin), span.end - span.begin);
        return QString(reinterpret_cast<const QChar *>(m_buffer.data()), decode(span));
    }

    QStringView view(const Span &span)
    {
        Span rest = span;
        if (!span.escaped && span.end - span.begin >= 3 && span.begin[0] == 0xEF && span.begin[1] == 0xBB &&
            span.begin[2] == 0xBF)
            rest.begin += 3; // as text() does
        return QStringView(m_buffer.data(), decode(rest));
    }

    Key key(const Span &span)
    {
        if (!span.escaped)
            return keyNamed(reinterpret_cast<const char *>(span.begin), span.end - span.begin);
        const qsizetype length = decode(span);
        char name[18];
        if (length > qsizetype(sizeof name))
            return Key::other;
        for (qsizetype i = 0; i < length; ++i) {
            if (m_buffer[i] >= 0x80)
                return Key::other;
            name[i] = char(m_buffer[i]);
        }
        return keyNamed(name, length);
    }

    // A number as Qt's parser took it: its loose shape, then whatever a correctly rounded conversion to double
    // accepts in full without overflow or underflow to zero. `whole` receives the value if it is a whole number.
    bool scanNumber(std::optional<qint64> *whole)
    {
        const uchar *begin = m_at;
        const auto digits = [this] {
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
        };
        if (next('-'))
            ++m_at;
        const uchar *integer = m_at;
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
            if (std::from_chars(first, last, value).ec == std::errc()) {
                if (whole)
                    *whole = value;
                return true;
            }
        }
        double value = 0;
        const auto [end, failure] = std::from_chars(first, last, value);
        if (failure != std::errc() || end != last) {
            m_at = begin;
            return syntaxError("illegal number");
        }
        if (whole)
            *whole = wholeNumber(value);
        return true;
    }

    bool literal(const char *word)
    {
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return syntaxError("illegal value");
        m_at += length;
        return true;
    }

    // A key and its colon, from the opening quote on.
    bool member(Span *name)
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

    // Checks one value of any kind and steps over it; `depth` is the nesting of the array or object holding it.
    bool skipValue(int depth)
    {
        std::bitset<nestingLimit> isObject; // of each array or object opened here
        int open = 0;
        for (;;) {
            skipSpace();
            if (m_at == m_end)
                return syntaxError("missing value");
            switch (*m_at) {
            case '[':
            case '{':
                if (depth + open >= nestingLimit)
                    return syntaxError("too deeply nested");
                isObject[size_t(open)] = *m_at == '{';
                ++open;
                ++m_at;
                skipSpace();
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
            case ']':
            case '}':
                return syntaxError("missing value");
            default:
                if (*m_at != '-' && *m_at != '.' && (*m_at < '0' || *m_at > '9'))
                    return syntaxError("illegal value");
                if (!scanNumber(nullptr))
                    return false;
            }
            // After a value: close what ends here, then go on to the next value.
            for (;;) {
                if (open == 0)
                    return true;
                skipSpace();
                const bool object = isObject[size_t(open - 1)];
                if (next(object ? '}' : ']')) {
                    ++m_at;
                    --open;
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
                break;
            }
        }
    }

    bool readEntries()
    {
        ++m_at;
        // One object per entry, normally: counted cheaply, and bounded so that a file of braces reserves little.
        qsizetype braces = 0;
        for (const uchar *brace = m_at;
             (brace = static_cast<const uchar *>(std::memchr(brace, '{', size_t(m_end - brace)))); ++brace)
            ++braces;
        m_entries.reserve(std::min(braces, (m_end - m_begin) / shortestEntry + 1));

        skipSpace();
        if (next(']')) {
            ++m_at;
            return true;
        }
        for (qsizetype number = 1;; ++number) {
            skipSpace();
            const bool object = next('{');
            if (object && m_invalid.isEmpty()) {
                if (!readEntry(number))
                    return false;
            } else {
                if (!skipValue(1))
                    return false;
                if (!object && m_invalid.isEmpty())
                    m_invalid = entryName(number) + QStringLiteral(" is not an object");
            }
            skipSpace();
            if (next(']')) {
                ++m_at;
                return true;
            }
            if (m_at == m_end)
                return syntaxError("unterminated array");
            if (!next(','))
                return syntaxError("missing comma");
            ++m_at;
        }
    }

    static QString entryName(qsizetype number) { return QStringLiteral("entry ") + QString::number(number); }

    // A value for one of the seven keys; a later duplicate replaces an earlier one, as in a JSON object.
    bool readField(Key key, LedgerEntry &entry, Found (&found)[size_t(Key::count)], std::optional<qint64> &size,
                   std::optional<QDateTime> &date)
    {
        Found &state = found[size_t(key)];
        // Kept only in entries recorded since: a value of another kind counts as none, and the copy is then judged
        // by its size as those older entries are.
        if (key == Key::copyModifiedMsecs) {
            entry.copyModifiedMsecs.reset();
            if (!next('-') && !next('.') && !(m_at < m_end && *m_at >= '0' && *m_at <= '9'))
                return skipValue(2);
            state = Found::present;
            return scanNumber(&entry.copyModifiedMsecs);
        }
        // Kept only in entries recorded since, as the copy's time: a value of another kind counts as none.
        if (key == Key::copyPlaceTakenLater) {
            entry.copyPlaceTakenLater = m_end - m_at >= 4 && std::memcmp(m_at, "true", 4) == 0;
            return skipValue(2);
        }
        if ((key == Key::copyFileSystem || key == Key::copyPathInFileSystem) && !next('"')) {
            (key == Key::copyFileSystem ? entry.copyFileSystem : entry.copyPathInFileSystem).clear();
            return skipValue(2);
        }
        if (key == Key::size) {
            if (!next('-') && !next('.') && !(m_at < m_end && *m_at >= '0' && *m_at <= '9')) {
                state = Found::wrongType;
                return skipValue(2);
            }
            state = Found::present;
            return scanNumber(&size);
        }
        if (!next('"')) {
            state = Found::wrongType;
            return skipValue(2);
        }
        ++m_at;
        Span span;
        if (!scanString(&span))
            return false;
        state = Found::present;
        switch (key) {
        case Key::sourceKey:
            entry.sourceKey = text(span);
            break;
        case Key::cardName:
            // Entries of one card mostly follow each other: they share one copy of its name.
            if (!m_cardNameSpan.begin || span.end - span.begin != m_cardNameSpan.end - m_cardNameSpan.begin ||
                std::memcmp(span.begin, m_cardNameSpan.begin, size_t(span.end - span.begin)) != 0) {
                m_cardName = text(span);
                m_cardNameSpan = span;
            }
            entry.cardName = m_cardName;
            break;
        case Key::sourceRelativePath:
            entry.sourceRelativePath = text(span);
            break;
        case Key::destinationPath:
            entry.destinationPath = text(span);
            break;
        case Key::sha256:
            entry.sha256 = text(span);
            break;
        case Key::copyFileSystem:
            entry.copyFileSystem = text(span);
            break;
        case Key::copyPathInFileSystem:
            entry.copyPathInFileSystem = text(span);
            break;
        case Key::offloadedAt:
            date = parseDate(view(span));
            break;
        case Key::size:
        case Key::copyModifiedMsecs:
        case Key::copyPlaceTakenLater:
        case Key::other:
        case Key::count:
            break;
        }
        return true;
    }

    bool readEntry(qsizetype number)
    {
        ++m_at;
        LedgerEntry &entry = m_entries.emplaceBack(); // filled in place; taken back if it is no copy
        Found found[size_t(Key::count)] = {};
        std::optional<qint64> size;
        std::optional<QDateTime> date;
        skipSpace();
        if (next('}')) {
            ++m_at;
        } else {
            for (;;) {
                skipSpace();
                Span name;
                if (!member(&name))
                    return false;
                skipSpace();
                const Key field = key(name);
                if (!(field == Key::other ? skipValue(2) : readField(field, entry, found, size, date)))
                    return false;
                skipSpace();
                if (next('}')) {
                    ++m_at;
                    break;
                }
                if (m_at == m_end)
                    return syntaxError("unterminated object");
                if (!next(','))
                    return syntaxError("missing comma");
                ++m_at;
            }
        }
        m_invalid = invalidEntry(number, found, size, date);
        if (!m_invalid.isEmpty()) {
            m_entries.removeLast();
            return true;
        }
        entry.size = *size;
        entry.offloadedAt = std::move(*date);
        return true;
    }

    // Why an entry is not a copy, in the order the checks have always been made; empty if it is one.
    static QString invalidEntry(qsizetype number, const Found (&found)[size_t(Key::count)], const std::optional<qint64> &size,
                                const std::optional<QDateTime> &date)
    {
        const struct
        {
            Key key;
            QLatin1String name;
        } texts[] = {
            {Key::sourceKey, QLatin1String("sourceKey")},
            {Key::cardName, QLatin1String("cardName")},
            {Key::sourceRelativePath, QLatin1String("sourceRelativePath")},
            {Key::destinationPath, QLatin1String("destinationPath")},
            {Key::sha256, QLatin1String("sha256")},
        };
        const auto missing = [number](QLatin1String name) -> QString {
            return entryName(number) + QStringLiteral(" has no ") + quoted(name);
        };
        const auto wrong = [number](QLatin1String name, const QString &what) -> QString {
            return entryName(number) + QStringLiteral(" has a ") + quoted(name) + what;
        };
        for (const auto &text : texts) {
            if (found[size_t(text.key)] == Found::absent)
                return missing(text.name);
            if (found[size_t(text.key)] == Found::wrongType)
                return wrong(text.name, QStringLiteral(" that is not text"));
        }
        const QLatin1String sizeName("size");
        if (found[size_t(Key::size)] == Found::absent)
            return missing(sizeName);
        if (found[size_t(Key::size)] == Found::wrongType || !size)
            return wrong(sizeName, QStringLiteral(" that is not a whole number"));
        const QLatin1String dateName("offloadedAt");
        if (found[size_t(Key::offloadedAt)] == Found::absent)
            return missing(dateName);
        if (found[size_t(Key::offloadedAt)] == Found::wrongType || !date)
            return wrong(dateName, QStringLiteral(" that is not a date"));
        return QString();
    }

    const uchar *m_begin;
    const uchar *m_at;
    const uchar *m_end;
    const char *m_reason = nullptr;
    QString m_invalid; // the first reason the file is no ledger, though its syntax is sound so far
    QList<LedgerEntry> m_entries;
    QVarLengthArray<char16_t, 512> m_buffer;
    Span m_cardNameSpan; // the last card name read, as it stands in the file
    QString m_cardName;
};

} // namespace

QByteArray dateText(const QDateTime &when)
{
    Writer out(32);
    appendDate(out, when);
    return out.take();
}

std::optional<QDateTime> parseDate(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:MM
    const qsizetype size = text.size();
    if (size != 20 && size != 25)
        return std::nullopt;
    const auto digits = [&text](qsizetype at, int count) -> int {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    qint64 offsetSeconds = 0;
    if (size == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const char16_t sign = text[19].unicode();
        const int offsetHours = digits(20, 2), offsetMinutes = digits(23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || offsetHours < 0 || offsetHours > 23 ||
            offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (sign == u'-' ? -1 : 1) * qint64(offsetHours * 3600 + offsetMinutes * 60);
    }
    const qint64 seconds =
        daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QByteArray encode(const QList<LedgerEntry> &entries)
{
    Writer out(entries.size() * 400 + 2);
    out.literal("[");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LedgerEntry &entry = entries.at(i);
        if (i > 0)
            out.literal(",");
        // Keys in sorted order.
        out.literal("{\"cardName\":");
        appendString(out, entry.cardName);
        if (!entry.copyFileSystem.isEmpty()) {
            out.literal(",\"copyFileSystem\":");
            appendString(out, entry.copyFileSystem);
        }
        if (entry.copyModifiedMsecs) {
            out.literal(",\"copyModifiedMsecs\":");
            out.digits(*entry.copyModifiedMsecs, 1);
        }
        if (!entry.copyFileSystem.isEmpty()) {
            out.literal(",\"copyPathInFileSystem\":");
            appendString(out, entry.copyPathInFileSystem);
        }
        if (entry.copyPlaceTakenLater)
            out.literal(",\"copyPlaceTakenLater\":true");
        out.literal(",\"destinationPath\":");
        appendString(out, entry.destinationPath);
        out.literal(",\"offloadedAt\":\"");
        appendDate(out, entry.offloadedAt);
        out.literal("\",\"sha256\":");
        appendString(out, entry.sha256);
        out.literal(",\"size\":");
        out.digits(entry.size, 1);
        out.literal(",\"sourceKey\":");
        appendString(out, entry.sourceKey);
        out.literal(",\"sourceRelativePath\":");
        appendString(out, entry.sourceRelativePath);
        out.literal("}");
    }
    out.literal("]");
    return out.take();
}

Expected<QList<LedgerEntry>> decode(const QByteArray &json)
{
    return Reader(json).read();
}

} // namespace LedgerFile
