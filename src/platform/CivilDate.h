#pragma once

// A day of the proleptic Gregorian calendar, and its count of days since 1970-01-01 (Howard Hinnant's algorithms):
// integer arithmetic only, no library call and no lock, so that the crash handler may use it inside a signal handler,
// and the ledger for the many thousand dates it writes and reads at every save.
struct CivilDate
{
    long long year = 1970;
    unsigned month = 1;
    unsigned day = 1;

    static CivilDate ofDays(long long days);
    long long days() const;
};
