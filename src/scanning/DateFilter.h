#pragma once

#include "scanning/Clip.h"
#include "scanning/FileRules.h"
#include "scanning/SidecarMatcherResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

// Which days an offload takes: any date, the local today, the last seven local days, or a custom range of days.
// Ranges are whole days of the zone the caller passes (the user's local zone), so a 23- or 25-hour day still counts
// as one day.
struct DateFilter
{
    enum class Mode { any, today, last7Days, custom };

    // A half-open range of instants: start included, end excluded.
    struct Interval
    {
        QDateTime start;
        QDateTime end;
        bool contains(const QDateTime &when) const { return when >= start && when < end; }
        friend bool operator==(const Interval &, const Interval &) = default;
    };

    Mode mode = Mode::any;
    // Both ends stay in every mode so that going back to custom restores the last range.
    QDateTime from;
    QDateTime to;

    // The filter of a new offload session: mode any, both dates the moment it was first asked for.
    static const DateFilter &anyDate();

    static QList<Mode> allModes();
    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRawValue(const QString &raw);

    // No range for mode any.
    std::optional<Interval> interval(const QDateTime &now, const QTimeZone &zone) const;

    // The ids of the clips outside the range. A clip is judged by its creation date, else its modification date;
    // a companion by the date of its main clip, so a clip and its companions are taken or left together. A clip
    // without any date is outside every range. `now` and `zone` are the current time and the user's local zone.
    QSet<QString> excludedIDs(const QList<Clip> &clips, const FileRules &rules, const SidecarMatcher::MatchFunction &match,
                              const QDateTime &now, const QTimeZone &zone) const;

    // {"mode":…,"from":…,"to":…} with the dates as seconds since 2001-01-01 00:00:00 UTC.
    QByteArray toJson() const;
    // Every key is required and typed; nothing is guessed, so the caller decides what a bad value falls back to.
    static std::optional<DateFilter> fromJson(const QByteArray &json);

    // Equal only when the mode and both dates are equal, also dates the mode does not use.
    friend bool operator==(const DateFilter &a, const DateFilter &b)
    {
        return a.mode == b.mode && a.from == b.from && a.to == b.to;
    }
};

size_t qHash(const DateFilter &filter, size_t seed = 0);
