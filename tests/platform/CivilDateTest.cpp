#include "platform/CivilDate.h"

#include <gtest/gtest.h>

#include <QDate>

// Every day of four centuries either side of 1970, and a few far ones, against Qt's calendar, both ways: leap days,
// century years that are no leap years and the years before 1 included.
TEST(CivilDate, EveryDayAsQtsCalendarHasIt)
{
    const QDate epoch(1970, 1, 1);
    std::vector<long long> days;
    for (long long d = -146097; d <= 146097; ++d)
        days.push_back(d);
    for (long long d : {-1000000000LL, -719468LL, -719469LL, 1000000000LL})
        days.push_back(d);
    for (long long d : days) {
        const QDate expected = epoch.addDays(d);
        const CivilDate date = CivilDate::ofDays(d);
        // Qt's calendar has no year 0: its year -1 is the civil year 0.
        const long long year = expected.year() < 0 ? expected.year() + 1 : expected.year();
        ASSERT_EQ(date.year, year) << d;
        ASSERT_EQ(date.month, unsigned(expected.month())) << d;
        ASSERT_EQ(date.day, unsigned(expected.day())) << d;
        ASSERT_EQ(date.days(), d);
    }
}
