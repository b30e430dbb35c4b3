#pragma once

#include "app/media/ListScope.h"
#include "scanning/DateFilter.h"
#include "scanning/MediaCategory.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class OffloadSession;

// The summary row above the media lists: one pill per kind of new file, then what will not be copied and why.
namespace MediaPills {

enum class Tint { accent, secondary, orange };

struct Pill
{
    QString key;    // stable identity: the category's raw value, or the pill's role
    QString text;
    QString symbol;
    Tint tint = Tint::accent;
    QString toolTip;                 // plain text
    std::optional<ListScope> opens;  // a pill that is a button switches to this list

    friend bool operator==(const Pill &, const Pill &) = default;
};

struct Counts
{
    QHash<MediaCategory, qint64> categoryCounts;
    bool nothingNew = false;
    qint64 alreadyOffloaded = 0;
    qint64 missingCopies = 0;
    qint64 skippedShortClips = 0;
    double shortThreshold = 5;
    qint64 outsideDates = 0;
    bool ready = true;
    qint64 offloadedInView = 0;
    DateFilter::Mode dateMode = DateFilter::Mode::any;

    static Counts of(const OffloadSession &session, DateFilter::Mode dateMode);
};

QList<Pill> make(const Counts &counts);
// The re-offload menu sits after the pills while the session is ready and offloaded files are in view.
bool showsReoffloadMenu(const Counts &counts);
// "1 short clip skipped", "3 short clips skipped".
QString shortChipText(qint64 clips);
// "Any date", "Today", "Last 7 days", "Custom range".
QString dateModeTitle(DateFilter::Mode mode);

} // namespace MediaPills
