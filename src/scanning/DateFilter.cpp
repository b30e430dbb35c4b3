/*
 * Turns a choice of days into a half-open range of instants, finds the clips outside that range,
 * and stores the choice as JSON. Days are counted on the calendar of the caller's zone and only
 * then turned into instants, so the length of a day never enters the sums. excludedIDs takes its
 * range from interval and tests one date for each clip. toJson and fromJson must agree on the mode
 * words and on the epoch the dates are counted from.
 */
#include "scanning/DateFilter.h"

#include "scanning/ClipOrder.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of the stored dates.
constexpr qint64 referenceEpochSeconds = 978307200;
// Beyond this many seconds from the reference date a stored number is no date we could hold in milliseconds.
constexpr double largestStoredSeconds = 1e14;

QDate dayOf(const QDateTime &when, const QTimeZone &zone)
{
    return when.toTimeZone(zone).date();
}

// The start of the day `days` calendar days after `day`, or `fallback` when the calendar cannot count that far.
QDateTime startOfDayAfter(const QDate &day, qint64 days, const QTimeZone &zone, const QDateTime &fallback)
{
    // Adding calendar days keeps the result at the start of a day across a clock change, where
    // adding 24 hours could land at 23:00 or 01:00.
    const QDateTime start = day.addDays(days).startOfDay(zone);
    return start.isValid() ? start : fallback;
}

QByteArray storedNumber(const QDateTime &when)
{
    // An instant 978307201500 ms after 1970 becomes 1.5. An invalid date is written as 0 and so
    // reads back as the valid date 2001-01-01.
    const double seconds = when.isValid() ? double(when.toMSecsSinceEpoch()) / 1000.0 - double(referenceEpochSeconds) : 0.0;
    // Whole seconds are written without an exponent or a fraction, as a JSON writer of doubles does.
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 9e15)
        return QByteArray::number(qint64(seconds));
    return QByteArray::number(seconds, 'g', QLocale::FloatingPointShortest);
}

std::optional<QDateTime> dateFromStored(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestStoredSeconds)
        return std::nullopt;
    // Rounds to the nearest millisecond, since a decimal fraction is rarely exact in a double and
    // cutting it off could lose one: 1.5 gives 978307201500. The bound above keeps the product
    // near 1e17 at most, well within a qint64.
    const qint64 ms = qint64(std::llround((seconds + double(referenceEpochSeconds)) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

const DateFilter &DateFilter::anyDate()
{
    // Set once, at the first call, so later calls return the same two dates and compare equal.
    static const DateFilter filter = [] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return DateFilter{Mode::any, now, now};
    }();
    return filter;
}

QList<DateFilter::Mode> DateFilter::allModes()
{
    return {Mode::any, Mode::today, Mode::last7Days, Mode::custom};
}

QString DateFilter::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::any:
        return QStringLiteral("any");
    case Mode::today:
        return QStringLiteral("today");
    case Mode::last7Days:
        return QStringLiteral("last7Days");
    case Mode::custom:
        return QStringLiteral("custom");
    }
    return {};
}

std::optional<DateFilter::Mode> DateFilter::modeFromRawValue(const QString &raw)
{
    // Searches allModes, so a new mode must be added there as well as to rawValue, or its stored
    // word is not recognised.
    for (const Mode mode : allModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<DateFilter::Interval> DateFilter::interval(const QDateTime &now, const QTimeZone &zone) const
{
    const QDate todayDate = dayOf(now, zone);
    const QDateTime today = todayDate.startOfDay(zone);
    switch (mode) {
    case Mode::any:
        return std::nullopt;
    case Mode::today:
        return Interval{today, startOfDayAfter(todayDate, 1, zone, today)};
    case Mode::last7Days:
        // Today is one of the seven days, hence -6: on 10 March the range runs from the start of 4
        // March up to the start of 11 March.
        return Interval{startOfDayAfter(todayDate, -6, zone, today), startOfDayAfter(todayDate, 1, zone, today)};
    case Mode::custom: {
        // The ends may come in either order, and both days count in full: from 5 March to 3 March
        // covers the start of 3 March up to the start of 6 March.
        const QDateTime earlier = to < from ? to : from;
        const QDateTime later = to < from ? from : to;
        const QDate laterDay = dayOf(later, zone);
        const QDateTime laterStart = laterDay.startOfDay(zone);
        return Interval{dayOf(earlier, zone).startOfDay(zone), startOfDayAfter(laterDay, 1, zone, laterStart)};
    }
    }
    return std::nullopt;
}

QSet<QString> DateFilter::excludedIDs(const QList<Clip> &clips, const FileRules &rules,
                                      const SidecarMatcher::MatchFunction &match, const QDateTime &now,
                                      const QTimeZone &zone) const
{
    if (mode == Mode::any)
        return {};
    const QHash<QString, QString> primaryOf = match(Offloader::order(clips), rules).primaryOf;
    QHash<QString, const Clip *> byPath;
    for (const Clip &clip : clips) {
        if (!byPath.contains(clip.id())) // the first of two clips with one path wins
            byPath.insert(clip.id(), &clip);
    }
    const std::optional<Interval> range = interval(now, zone);

    QSet<QString> excluded;
    for (const Clip &clip : clips) {
        const Clip *judged = &clip;
        // A companion whose main clip is not among the clips is judged by its own dates.
        if (const auto main = primaryOf.constFind(clip.id()); main != primaryOf.constEnd())
            judged = byPath.value(main.value(), &clip);
        const std::optional<QDateTime> &date = judged->creationDate ? judged->creationDate : judged->modificationDate;
        if (!date || !range || !range->contains(*date))
            excluded.insert(clip.id());
    }
    return excluded;
}

QByteArray DateFilter::toJson() const
{
    // Written by hand to keep the key order mode, from, to (a JSON object would sort them).
    // The raw values are plain ASCII words, so they need no escaping.
    return "{\"mode\":\"" + rawValue(mode).toLatin1() + "\",\"from\":" + storedNumber(from) + ",\"to\":" + storedNumber(to) + '}';
}

std::optional<DateFilter> DateFilter::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue modeValue = object.value(QStringLiteral("mode"));
    if (!modeValue.isString())
        return std::nullopt;
    const std::optional<Mode> mode = modeFromRawValue(modeValue.toString());
    const std::optional<QDateTime> from = dateFromStored(object.value(QStringLiteral("from")));
    const std::optional<QDateTime> to = dateFromStored(object.value(QStringLiteral("to")));
    if (!mode || !from || !to)
        return std::nullopt;
    // A `from` later than `to` is accepted as it stands, because interval puts them in order.
    return DateFilter{*mode, *from, *to};
}

size_t qHash(const DateFilter &filter, size_t seed)
{
    // Equal dates may be held in different zones, as 12:00 UTC and 13:00 at UTC+1, so the instant
    // is hashed to keep equal filters on one hash.
    const auto msecs = [](const QDateTime &d) { return d.isValid() ? d.toMSecsSinceEpoch() : qint64(-1) << 62; };
    return qHashMulti(seed, DateFilter::rawValue(filter.mode), msecs(filter.from), msecs(filter.to));
}
