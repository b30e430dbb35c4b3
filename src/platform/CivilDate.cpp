/*
 * Converts between dates and day counts using years that begin in March, which puts the leap day
 * last, grouped in eras of 400 years or 146097 days.
 */
#include "platform/CivilDate.h"

CivilDate CivilDate::ofDays(long long days)
{
    // Counts from 0000-03-01 instead: day 0 becomes 719468, which is day 135080 of era 4.
    days += 719468;
    // Division truncates toward zero, so negative counts are shifted first to round down.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    date.month = shifted < 10 ? shifted + 3 : shifted - 9;
    date.year = (long long)yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

long long CivilDate::days() const
{
    const long long y = year - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yearOfEra = unsigned(y - era * 400);
    // March 1 gives 0, January 1 gives 306.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + (long long)dayOfEra - 719468;
}
