#include "scanning/LedgerFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

void appendDigits(QByteArray &out, qint64 value, int width)
{
    char buffer[24];
    int n = 0;
    do {
        buffer[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += buffer[--n];
}

void appendDate(QByteArray &out, const QDateTime &when)
{
    const qint64 seconds = floorDiv(when.toMSecsSinceEpoch(), 1000);
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 inDay = seconds - days * 86400;
    qint64 year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    if (year < 0) {
        out += '-';
        year = -year;
    }
    appendDigits(out, year, 4);
    out += '-';
    appendDigits(out, month, 2);
    out += '-';
    appendDigits(out, day, 2);
    out += 'T';
    appendDigits(out, inDay / 3600, 2);
    out += ':';
    appendDigits(out, inDay / 60 % 60, 2);
    out += ':';
    appendDigits(out, inDay % 60, 2);
    out += 'Z';
}

// A JSON string in UTF-8 with "/" escaped, as the file has always been written.
void appendString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            switch (c) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'/':
                out += "\\/";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += char(c);
                }
            }
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
    out += '"';
}

QString quoted(QLatin1String key)
{
    return u'“' + QString(key) + u'”';
}

} // namespace

QByteArray dateText(const QDateTime &when)
{
    QByteArray out;
    appendDate(out, when);
    return out;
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
    QByteArray out;
    out.reserve(entries.size() * 400 + 2);
    out += '[';
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LedgerEntry &entry = entries.at(i);
        if (i > 0)
            out += ',';
        // Keys in sorted order.
        out += "{\"cardName\":";
        appendString(out, entry.cardName);
        out += ",\"destinationPath\":";
        appendString(out, entry.destinationPath);
        out += ",\"offloadedAt\":\"";
        appendDate(out, entry.offloadedAt);
        out += "\",\"sha256\":";
        appendString(out, entry.sha256);
        out += ",\"size\":";
        out += QByteArray::number(entry.size);
        out += ",\"sourceKey\":";
        appendString(out, entry.sourceKey);
        out += ",\"sourceRelativePath\":";
        appendString(out, entry.sourceRelativePath);
        out += '}';
    }
    out += ']';
    return out;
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
