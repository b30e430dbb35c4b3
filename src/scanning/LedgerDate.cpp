/*
 * Converts moments to UTC calendar fields and ledger date text back to moments, in whole-number
 * arithmetic on days and seconds since 1970. CivilDate translates between day numbers and calendar
 * dates in both directions. Neither function keeps state or needs the other to run first.
 */
#include "scanning/LedgerDate.h"

#include "platform/CivilDate.h"

namespace LedgerDate {

namespace {

// C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
// differ: -1 over 1000 gives -1, not 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

Fields fields(const QDateTime &when)
{
    const qint64 seconds = floorDiv(when.toMSecsSinceEpoch(), 1000);
    const qint64 days = floorDiv(seconds, 86400);
    // Because the day was rounded down, this stays within 0 to 86399 before 1970 too: second -1 is
    // day -1 with 86399 left, 23:59:59.
    const qint64 inDay = seconds - days * 86400;
    const CivilDate date = CivilDate::ofDays(days);
    Fields out;
    out.year = date.year;
    out.month = date.month;
    out.day = date.day;
    out.hour = unsigned(inDay / 3600);
    out.minute = unsigned(inDay / 60 % 60);
    out.second = unsigned(inDay % 60);
    return out;
}

std::optional<QDateTime> parse(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:MM
    const qsizetype size = text.size();
    // Settling the length first keeps every fixed index below inside the text.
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
    // A second of 60 is refused, so a leap second does not parse.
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
    // Local time minus its offset is UTC: 10:00:00+01:00 becomes 09:00:00.
    const qint64 seconds =
        CivilDate{year, unsigned(month), unsigned(day)}.days() * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace LedgerDate
