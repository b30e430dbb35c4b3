/*
 * Turns a session into the summary row in two steps: Counts::of() reads all the figures, and
 * make() builds pills from those figures alone. The order of the checks in make() is the order of
 * the row. Pills with a count of zero are left out, and some also wait for the session to be
 * ready. The menu's visibility is decided from the same Counts, so it agrees with the pills.
 */
#include "app/media/MediaPills.h"

#include "app/media/MediaStageTexts.h"
#include "engine/OffloadSession.h"
#include "scanning/ClipCounts.h"
#include "scanning/DurationFormatting.h"

namespace MediaPills {

Counts Counts::of(const OffloadSession &session, DateFilter::Mode dateMode)
{
    Counts counts;
    counts.categoryCounts = ClipCounts::byCategory(session.newClips());
    counts.nothingNew = session.newClips().isEmpty();
    counts.alreadyOffloaded = session.alreadyOffloadedCount();
    counts.missingCopies = session.missingCopyCount();
    counts.skippedShortClips = session.skippedShort().clips.size();
    counts.shortThreshold = session.shortRule().threshold;
    counts.outsideDates = session.outsideDatesCount();
    counts.ready = session.phase() == OffloadSession::Phase::ready;
    // Counts only copies in the included categories, whereas alreadyOffloaded is the session's own
    // count. It decides on the re-offload menu and appears in no pill.
    counts.offloadedInView = ClipCounts::copiedInCategories(session.inventory(), session.includedCategories());
    counts.dateMode = dateMode;
    return counts;
}

QList<Pill> make(const Counts &counts)
{
    QList<Pill> pills;
    // Going through allCases() gives the pills a fixed order, which the hash of counts does not
    // have.
    for (MediaCategory category : MediaCategory::allCases()) {
        const qint64 count = counts.categoryCounts.value(category);
        if (count > 0)
            pills.append({category.rawValue(), MediaCategory::countText(category, count), MediaStageTexts::categorySymbol(category),
                          Tint::accent, {}, std::nullopt});
    }
    if (counts.nothingNew)
        pills.append({QStringLiteral("nothingNew"), QStringLiteral("Nothing new"), QStringLiteral("tray"), Tint::accent,
                      {}, std::nullopt});
    if (counts.alreadyOffloaded > 0)
        pills.append({QStringLiteral("offloaded"), QString::number(counts.alreadyOffloaded) + u" already offloaded",
                      QStringLiteral("checkmark.circle"), Tint::secondary, {}, std::nullopt});
    // This pill does not wait for the ready phase, so it also stays during a run.
    if (counts.missingCopies > 0)
        pills.append({QStringLiteral("missing"), QString::number(counts.missingCopies) + u" missing at destination",
                      QStringLiteral("exclamationmark.triangle.fill"), Tint::orange,
                      QStringLiteral("These files were offloaded before, but their copies are gone or changed size. "
                                     "They aren’t copied again unless you choose Re-offload."),
                      ListScope::offloaded});
    // MediaPlanTexts offers the skipped list under the same condition, so the list this pill opens
    // is on offer whenever the pill is.
    if (counts.skippedShortClips > 0 && counts.ready)
        pills.append({QStringLiteral("short"), shortChipText(counts.skippedShortClips), QStringLiteral("timer"),
                      Tint::secondary,
                      u"Videos shorter than " + DurationFormatting::threshold(counts.shortThreshold)
                          + u" stay on the card with their sidecars. Change this in Settings ▸ General.",
                      ListScope::skipped});
    if (counts.outsideDates > 0 && counts.ready) {
        // A mode's title is set into the sentence in lower case, as in "4 outside last 7 days".
        // The custom mode's title would read badly there, so it becomes "4 outside the dates".
        const QString range = counts.dateMode == DateFilter::Mode::custom ? QStringLiteral("the dates")
                                                                          : dateModeTitle(counts.dateMode).toLower();
        pills.append({QStringLiteral("outsideDates"), QString::number(counts.outsideDates) + u" outside " + range,
                      QStringLiteral("calendar"), Tint::secondary,
                      QStringLiteral("These new files are from other days, so they stay on the card. Choose Any date "
                                     "under Dates to copy them too."),
                      std::nullopt});
    }
    return pills;
}

// The offloaded list is offered under the same two conditions, so menu and list come and go
// together.
bool showsReoffloadMenu(const Counts &counts)
{
    return counts.offloadedInView > 0 && counts.ready;
}

QString shortChipText(qint64 clips)
{
    // The explicit QString gives both branches one type, also where the concatenation yields a
    // QStringBuilder.
    return clips == 1 ? QStringLiteral("1 short clip skipped") : QString(QString::number(clips) + u" short clips skipped");
}

QString dateModeTitle(DateFilter::Mode mode)
{
    switch (mode) {
    case DateFilter::Mode::any:
        return QStringLiteral("Any date");
    case DateFilter::Mode::today:
        return QStringLiteral("Today");
    case DateFilter::Mode::last7Days:
        return QStringLiteral("Last 7 days");
    // Custom shares the return after the switch, which also covers a value outside the
    // enumeration.
    case DateFilter::Mode::custom:
        break;
    }
    return QStringLiteral("Custom range");
}

} // namespace MediaPills
