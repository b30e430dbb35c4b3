#include "scanning/LedgerFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace LedgerFile {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil-date algorithms): a ledger of
// many thousand entries is written on the main thread, so dates are not formatted through QDateTime.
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

// Appends to a buffer through a raw cursor: the ledger is encoded whole on the main thread, and QByteArray's
// per-character append would dominate the time.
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

std::optional<QList<LedgerEntry>> decode(const QByteArray &json, QString *error)
{
    const auto fail = [error](const QString &reason) -> std::optional<QList<LedgerEntry>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (json.trimmed().isEmpty())
        return fail(QStringLiteral("the file is empty"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset));
    if (!document.isArray())
        return fail(QStringLiteral("the file does not hold a list of copies"));

    const QJsonArray array = document.array();
    QList<LedgerEntry> entries;
    entries.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("entry ") + QString::number(i + 1);
        const QJsonValue value = array.at(i);
        if (!value.isObject())
            return fail(where + QStringLiteral(" is not an object"));
        const QJsonObject object = value.toObject();
        LedgerEntry entry;
        const struct
        {
            QLatin1String key;
            QString *field;
        } strings[] = {
            {QLatin1String("sourceKey"), &entry.sourceKey},
            {QLatin1String("cardName"), &entry.cardName},
            {QLatin1String("sourceRelativePath"), &entry.sourceRelativePath},
            {QLatin1String("destinationPath"), &entry.destinationPath},
            {QLatin1String("sha256"), &entry.sha256},
        };
        for (const auto &string : strings) {
            const QJsonValue field = object.value(string.key);
            if (field.isUndefined())
                return fail(where + QStringLiteral(" has no ") + quoted(string.key));
            if (!field.isString())
                return fail(where + QStringLiteral(" has a ") + quoted(string.key) + QStringLiteral(" that is not text"));
            *string.field = field.toString();
        }
        const QLatin1String sizeKey("size");
        const QJsonValue size = object.value(sizeKey);
        if (size.isUndefined())
            return fail(where + QStringLiteral(" has no ") + quoted(sizeKey));
        // toInteger gives its fallback for anything that is not a whole number within 64 bits.
        if (!size.isDouble() || size.toInteger(0) != size.toInteger(1))
            return fail(where + QStringLiteral(" has a ") + quoted(sizeKey) + QStringLiteral(" that is not a whole number"));
        entry.size = size.toInteger();
        const QLatin1String dateKey("offloadedAt");
        const QJsonValue date = object.value(dateKey);
        if (date.isUndefined())
            return fail(where + QStringLiteral(" has no ") + quoted(dateKey));
        const std::optional<QDateTime> when = date.isString() ? parseDate(date.toString()) : std::nullopt;
        if (!when)
            return fail(where + QStringLiteral(" has a ") + quoted(dateKey) + QStringLiteral(" that is not a date"));
        entry.offloadedAt = *when;
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace LedgerFile
