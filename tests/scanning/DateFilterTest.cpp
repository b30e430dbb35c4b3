/*
 * Checks that a date filter turns a mode and two dates into a half-open range of whole calendar
 * days, which clips it then leaves out, and how it survives a trip through JSON. Expected bounds
 * are written in UTC while the inputs are mostly Berlin wall-clock times, so a mistake in zone or
 * daylight-saving arithmetic shows up as a shifted bound. The current time and the zone are passed
 * in, which keeps results independent of the day and machine the tests run on. Only one test
 * touches process-wide state, the TZ variable, and it puts that back before asserting.
 */
#include "scanning/DateFilter.h"
#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "SameStemMatcher.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>

namespace {

const QTimeZone berlin("Europe/Berlin");

// A wall-clock time in Berlin, a zone with daylight-saving changes.
QDateTime local(const char *text)
{
    // The text has no offset, so parsing yields a date-time in the system zone. Only its date and
    // time are kept and given the Berlin zone; converting the instant instead would make the
    // result depend on the machine.
    const QDateTime parsed = QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
    return QDateTime(parsed.date(), parsed.time(), berlin);
}

QDateTime utc(const char *text)
{
    // As in local(), the parsed digits are relabelled and not converted: "2025-06-09T22:00:00"
    // means 22:00 UTC wherever the test runs.
    const QDateTime parsed = QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
    return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
}

struct IntervalCase
{
    const char *name;
    DateFilter filter;
    QDateTime now;
    // Empty when the filter sets no limit on dates.
    std::optional<DateFilter::Interval> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntervalCase. A failing case is then shown by its name.
void PrintTo(const IntervalCase &c, std::ostream *out)
{
    *out << c.name;
}

class DateFilterInterval : public ::testing::TestWithParam<IntervalCase>
{
};

TEST_P(DateFilterInterval, CoversWholeLocalDays)
{
    const IntervalCase &c = GetParam();
    const auto range = c.filter.interval(c.now, berlin);
    // Has to be an ASSERT: once both sides agree on having a value, the block below can
    // dereference c.expected whenever range is set.
    ASSERT_EQ(range.has_value(), c.expected.has_value());
    if (range) {
        // QDateTime compares instants, so a bound in Berlin time equals its UTC counterpart.
        EXPECT_EQ(range->start, c.expected->start) << range->start.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(range->end, c.expected->end) << range->end.toString(Qt::ISODateWithMs).toStdString();
    }
}

using Mode = DateFilter::Mode;
// Fills both dates for modes that should ignore them. It lies years away from each range expected
// below, so a mode that used it by mistake would give a visibly wrong interval.
const QDateTime unused = utc("2020-01-01T00:00:00");

// Berlin is UTC+2 in summer and UTC+1 in winter, so a local midnight is 22:00 or 23:00 UTC on the
// day before. On 30 March 2025 the day runs from 23:00 to 22:00 UTC, 23 hours; on 26 October from
// 22:00 to 23:00, 25 hours. Adding a fixed 24 hours to the start would fail both. The seven days
// ending 2 April span 167 hours for the same reason. Custom dates are put in order and widened to
// whole days, and the January "now" has no effect on them.
INSTANTIATE_TEST_SUITE_P(
    Table, DateFilterInterval,
    ::testing::Values(
        IntervalCase{"any has no range", {Mode::any, unused, unused}, local("2025-06-10T12:00:00"), std::nullopt},
        IntervalCase{"today at 23:59",
                     {Mode::today, unused, unused},
                     local("2025-06-10T23:59:00"),
                     DateFilter::Interval{utc("2025-06-09T22:00:00"), utc("2025-06-10T22:00:00")}},
        // Just after midnight in Berlin but still the day before in UTC: the local day counts.
        IntervalCase{"today judged in the local zone",
                     {Mode::today, unused, unused},
                     utc("2025-06-10T22:30:00"),
                     DateFilter::Interval{utc("2025-06-10T22:00:00"), utc("2025-06-11T22:00:00")}},
        IntervalCase{"today of 23 hours",
                     {Mode::today, unused, unused},
                     local("2025-03-30T12:00:00"),
                     DateFilter::Interval{utc("2025-03-29T23:00:00"), utc("2025-03-30T22:00:00")}},
        IntervalCase{"today of 25 hours",
                     {Mode::today, unused, unused},
                     local("2025-10-26T12:00:00"),
                     DateFilter::Interval{utc("2025-10-25T22:00:00"), utc("2025-10-26T23:00:00")}},
        // Wednesday 2 April: from Thursday 27 March (still winter time) through the end of Wednesday.
        IntervalCase{"last 7 days across the spring change",
                     {Mode::last7Days, unused, unused},
                     local("2025-04-02T23:59:00"),
                     DateFilter::Interval{utc("2025-03-26T23:00:00"), utc("2025-04-02T22:00:00")}},
        IntervalCase{"custom given backwards",
                     {Mode::custom, local("2025-06-12T18:00:00"), local("2025-06-10T09:00:00")},
                     local("2025-01-01T00:00:00"),
                     DateFilter::Interval{utc("2025-06-09T22:00:00"), utc("2025-06-12T22:00:00")}},
        IntervalCase{"custom given forwards",
                     {Mode::custom, local("2025-06-10T09:00:00"), local("2025-06-12T18:00:00")},
                     local("2025-01-01T00:00:00"),
                     DateFilter::Interval{utc("2025-06-09T22:00:00"), utc("2025-06-12T22:00:00")}},
        IntervalCase{"custom of one day",
                     {Mode::custom, local("2025-10-26T18:00:00"), local("2025-10-26T01:00:00")},
                     local("2025-01-01T00:00:00"),
                     DateFilter::Interval{utc("2025-10-25T22:00:00"), utc("2025-10-26T23:00:00")}}),
    [](const auto &info) { return testNameOf(info.param.name); });

TEST(DateFilter, TodayFollowsTheSystemZoneWhenTheCallerPassesIt)
{
    // A null array means TZ was not set, as opposed to set but empty; the restore below relies on
    // that difference.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto range = DateFilter{Mode::today, unused, unused}.interval(utc("2025-03-30T10:00:00"), zone);
    // Restored before the first assertion, because a failing ASSERT_TRUE returns at once and would
    // leave Berlin time in force for later tests.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start, utc("2025-03-29T23:00:00"));
    EXPECT_EQ(range->end, utc("2025-03-30T22:00:00"));
}

TEST(DateFilter, HalfOpenBounds)
{
    const auto range = DateFilter{Mode::today, unused, unused}.interval(local("2025-06-10T23:59:00"), berlin);
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->contains(local("2025-06-10T00:00:00")));
    EXPECT_TRUE(range->contains(local("2025-06-10T23:59:59")));
    // Midnight of the next day is exactly the end bound, which is excluded, so adjacent days never
    // share a clip.
    EXPECT_FALSE(range->contains(local("2025-06-11T00:00:00")));
    EXPECT_FALSE(range->contains(local("2025-06-09T23:59:59")));
}

TEST(DateFilter, EqualityCountsDatesTheModeDoesNotUse)
{
    const DateFilter a{Mode::today, utc("2025-06-10T00:00:00"), utc("2025-06-11T00:00:00")};
    DateFilter b = a;
    EXPECT_EQ(a, b);
    // Equal filters must hash alike, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b.to = b.to.addSecs(1);
    EXPECT_NE(a, b);
    // The same instant in another zone is the same date.
    b = a;
    b.from = a.from.toTimeZone(berlin);
    EXPECT_EQ(a, b);
}

TEST(DateFilter, ModesAndTheirRawValues)
{
    QStringList raw;
    for (const Mode mode : DateFilter::allModes())
        raw << DateFilter::rawValue(mode);
    // Both order and spelling are fixed here. The spelling is also what toJson() writes, so a
    // renamed value would make JSON written earlier unreadable.
    EXPECT_EQ(raw, (QStringList{QStringLiteral("any"), QStringLiteral("today"), QStringLiteral("last7Days"), QStringLiteral("custom")}));
    EXPECT_EQ(DateFilter::modeFromRawValue(QStringLiteral("last7Days")), Mode::last7Days);
    EXPECT_FALSE(DateFilter::modeFromRawValue(QStringLiteral("Today")));
    EXPECT_EQ(DateFilter::anyDate().mode, Mode::any);
    EXPECT_EQ(DateFilter::anyDate().from, DateFilter::anyDate().to);
    // Comparing addresses demands one shared object returned by reference, not a new filter for
    // each call.
    EXPECT_EQ(&DateFilter::anyDate(), &DateFilter::anyDate());
}

// The relative path doubles as the ID by which the exclusion test expects to find the clip.
Clip dated(const char *path, std::optional<QDateTime> created, std::optional<QDateTime> modified = std::nullopt)
{
    const QString relative = QLatin1String(path);
    return Clip{QStringLiteral("/media/root/CARD/") + relative, relative, 100, created, modified};
}

TEST(DateFilterExclusion, JudgesEachClipByItsOwnOrItsMainClipsDate)
{
    const DateFilter today{Mode::today, unused, unused};
    // S1 lists the sidecar before its main clip and S2 after it, so pairing can't depend on list
    // order. The S2 pair also differs in case. In both pairs the sidecar's own date would give the
    // opposite verdict.
    const QList<Clip> clips{
        dated("A.MP4", local("2025-06-10T00:00:00")),
        dated("B.MP4", local("2025-06-11T00:00:00")),
        dated("C.MP4", local("2025-06-09T23:59:59")),
        dated("D.MP4", std::nullopt, local("2025-06-10T12:00:00")),             // judged by its modification date
        dated("E.MP4", std::nullopt, std::nullopt),                              // no date at all
        dated("F.MP4", local("2025-06-09T12:00:00"), local("2025-06-10T12:00:00")), // the creation date decides
        dated("DCIM/S1.XML", std::nullopt, local("2025-06-09T12:00:00")),        // its clip is from today
        dated("DCIM/S1.MP4", local("2025-06-10T08:00:00")),
        dated("DCIM/S2.MP4", local("2025-06-09T08:00:00")),
        dated("DCIM/s2.xml", std::nullopt, local("2025-06-10T12:00:00")),        // its clip is from yesterday
        dated("PROXY/ORPHAN.LRV", std::nullopt, local("2025-06-10T12:00:00")),   // no main clip: its own date
    };
    const auto excluded = today.excludedIDs(clips, FileRules::standard(), matchSameStem,
                                            local("2025-06-10T23:59:00"), berlin);
    EXPECT_EQ(excluded, (QSet<QString>{QStringLiteral("B.MP4"), QStringLiteral("C.MP4"), QStringLiteral("E.MP4"),
                                       QStringLiteral("F.MP4"), QStringLiteral("DCIM/S2.MP4"),
                                       QStringLiteral("DCIM/s2.xml")}));

    // With no range nothing is left out, not even E.MP4, which has no date to judge.
    const DateFilter anyDate{Mode::any, unused, unused};
    EXPECT_TRUE(anyDate.excludedIDs(clips, FileRules::standard(), matchSameStem, local("2025-06-10T23:59:00"), berlin)
                    .isEmpty());
}

TEST(DateFilterJson, WritesSecondsSinceTwoThousandOneInKeyOrder)
{
    // Dates are counted in seconds from 2001-01-01 00:00 UTC: ten seconds later is 10, one second
    // earlier is -1. Half seconds are kept, and whole numbers carry no decimal point. The
    // comparison is byte for byte, so key order and spacing count too.
    const DateFilter filter{Mode::custom, utc("2001-01-01T00:00:10"), utc("2025-03-14T09:26:53.5")};
    EXPECT_EQ(filter.toJson(), QByteArrayLiteral("{\"mode\":\"custom\",\"from\":10,\"to\":763637213.5}"));
    const DateFilter before{Mode::any, utc("2000-12-31T23:59:59"), utc("1970-01-01T00:00:00")};
    EXPECT_EQ(before.toJson(), QByteArrayLiteral("{\"mode\":\"any\",\"from\":-1,\"to\":-978307200}"));
}

TEST(DateFilterJson, RoundTripsEveryMode)
{
    for (const Mode mode : DateFilter::allModes()) {
        // Here from is later than to, so reading must not reorder them. The .789 has no exact
        // binary fraction, yet it has to come back as the same millisecond.
        const DateFilter filter{mode, utc("2024-02-29T12:34:56.789"), utc("1999-07-01T00:00:00")};
        EXPECT_EQ(DateFilter::fromJson(filter.toJson()), filter) << filter.toJson().constData();
    }
}

TEST(DateFilterJson, ReadsKeysInAnyOrderAndIgnoresOthers)
{
    // 86400 seconds is one full day, hence 2 January 2001, and 0.25 becomes 250 milliseconds.
    const auto filter = DateFilter::fromJson(R"({"extra":[1],"to":0.25,"from":86400,"mode":"today"})");
    ASSERT_TRUE(filter);
    EXPECT_EQ(*filter, (DateFilter{Mode::today, utc("2001-01-02T00:00:00"), utc("2001-01-01T00:00:00.250")}));
}

TEST(DateFilterJson, RefusesWhatIsNotExactlyAFilter)
{
    // Most entries break a single rule, so a failure points to the check that let it through. A
    // refusal gives an empty optional, never a filter with defaults filled in. The number 1e300 is
    // valid JSON but far beyond what a QDateTime can represent.
    const char *refused[] = {
        R"({"from":1,"to":2})",                   // no mode
        R"({"mode":"any","to":2})",               // no from
        R"({"mode":"any","from":1})",             // no to
        R"({"mode":"Today","from":1,"to":2})",    // not a raw value
        R"({"mode":"weekly","from":1,"to":2})",   // unknown mode
        R"({"mode":1,"from":1,"to":2})",          // mode of another type
        R"({"mode":"any","from":"1","to":2})",    // date as text
        R"({"mode":"any","from":null,"to":2})",   // date as null
        R"({"mode":"any","from":1e300,"to":2})",  // no date we can hold
        R"(["any",1,2])",                         // not an object
        R"({"mode":"any","from":1,"to":2)",       // broken JSON
        "",
    };
    for (const char *json : refused)
        EXPECT_FALSE(DateFilter::fromJson(json)) << json;
}

} // namespace
