/*
 * Turns plans, clips, counts and cameras into the strings and small values the media stage draws.
 * The functions keep no state and work from their arguments alone, so they need no order of calls.
 * Where a plan is narrowed by category, the category comes from each file's name through
 * MediaCategory::ofName, so the categories offered and the files shown for them agree. Sentences
 * for a row are built by appending clauses, each only when its fact holds.
 */
#include "app/media/MediaStageTexts.h"

#include "app/ByteCount.h"
#include "engine/PlanLayout.h"
#include "scanning/DurationFormatting.h"
#include "scanning/FileName.h"
#include "stores/Camera.h"

#include <algorithm>
#include <cmath>

namespace MediaStageTexts {

QString title(ListScope scope, qint64 offloadedInView, qint64 skippedClips)
{
    switch (scope) {
    case ListScope::toCopy:
        return QStringLiteral("Name Preview");
    case ListScope::offloaded:
        return u"Already Offloaded (" + QString::number(offloadedInView) + u')';
    case ListScope::skipped:
        // Leaves the switch for the return below it, so the function returns on every path and the
        // switch needs no default.
        break;
    }
    return u"Short Clips Skipped (" + QString::number(skippedClips) + u')';
}

QString folderSummary(const QList<PlannedFile> &plan)
{
    const QStringList folders = PlanLayout::folders(plan);
    // A single empty folder name means the files go straight into the destination. Every other
    // count, zero included, reads as a number of folders.
    if (folders.size() == 1)
        return folders.first().isEmpty() ? QStringLiteral("Destination folder") : QString(folders.first() + u'/');
    return QString::number(folders.size()) + u" folders";
}

QString categoryTitle(MediaCategory category)
{
    return MediaCategory::title(category);
}

QString categorySymbol(MediaCategory category)
{
    switch (category) {
    case MediaCategory::video:
        return QStringLiteral("film");
    case MediaCategory::photo:
        return QStringLiteral("photo");
    case MediaCategory::audio:
        return QStringLiteral("waveform");
    case MediaCategory::other:
        break;
    }
    return QStringLiteral("doc");
}

QList<MediaCategory> presentCategories(const QList<PlannedFile> &plan)
{
    // One slot per category, indexed by its integer value, so the values must stay within 0 to 3.
    // A new category needs this size and the 4 in the loop raised together.
    bool present[4] = {false, false, false, false};
    int found = 0;
    for (const PlannedFile &file : plan) {
        const int index = int(MediaCategory::Value(MediaCategory::ofName(file.clip.url)));
        if (!present[index]) {
            present[index] = true;
            if (++found == 4)
                break;
        }
    }
    QList<MediaCategory> result;
    // Walking the fixed case order rather than the plan keeps the result in the same order
    // whichever file comes first.
    for (MediaCategory category : MediaCategory::allCases())
        if (present[int(MediaCategory::Value(category))])
            result.append(category);
    return result;
}

QList<PlannedFile> filtered(const QList<PlannedFile> &plan, const std::optional<MediaCategory> &filter)
{
    // A filter whose category has no file in this plan is ignored, since applying it would show an
    // empty list although there are files to copy.
    if (!filter || !presentCategories(plan).contains(*filter))
        return plan;
    QList<PlannedFile> shown;
    for (const PlannedFile &file : plan)
        if (MediaCategory::ofName(file.clip.url) == *filter)
            shown.append(file);
    return shown;
}

QString plannedRowAccessibility(const PlannedRow &row)
{
    const QString name = FileName::lastComponent(row.item.clip.url).toString();
    QString text = categoryTitle(MediaCategory::ofName(row.item.clip.url)) + u", " + name + u" will be saved as "
                   + row.item.relativePath();
    if (row.item.sidecarOf)
        text += u", alongside " + *row.item.sidecarOf;
    if (row.duration)
        text += u", " + DurationFormatting::shortText(*row.duration) + u" long";
    if (row.isIncludedShort)
        text += u", short clip included anyway";
    if (row.isReoffload)
        text += u", re-offload: a new copy";
    // At most one copy state is spoken: verified wins over active, and a reason for not copying
    // comes last.
    if (row.isVerified)
        text += u", copied and verified";
    else if (row.isActive)
        text += u", copying now";
    else if (row.notCopied)
        text += u", not copied: " + row.notCopied->reason;
    return text;
}

QString plannedRowCaption(const PlannedRow &row)
{
    QString text = FileName::lastComponent(row.item.clip.url).toString() + u" · " + ByteCount::fileStyle(row.item.clip.size);
    if (row.duration)
        text += u" · " + DurationFormatting::shortText(*row.duration);
    return text;
}

GroupProgress groupProgress(const QList<Clip> &group, const QSet<QString> &verified, bool running,
                            const QString &currentID, qint64 currentFileBytes)
{
    // Starts true and falls with the first unverified clip. It also stays true for an empty group,
    // which is why the verified result below asks for a non-empty one.
    bool allVerified = true;
    bool current = false;
    qint64 total = 0;
    qint64 verifiedBytes = 0;
    for (const Clip &clip : group) {
        const bool done = verified.contains(clip.relativePath);
        allVerified = allVerified && done;
        current = current || (running && clip.relativePath == currentID);
        total += clip.size;
        verifiedBytes += done ? clip.size : 0;
    }
    if (allVerified && !group.isEmpty())
        return {GroupProgress::Kind::verified, 0};
    // A group without the file being copied counts as pending, even when some of its files are
    // already verified.
    if (!current)
        return {};
    // With a verified file of 100 bytes and 25 bytes done of a current one of 50, this gives 125 /
    // 150, about 0.83. Files of no size would divide by zero, so they give 0, and a sum above the
    // total is held at 1.
    const double fraction = total == 0 ? 0 : std::min(1.0, double(currentFileBytes + verifiedBytes) / double(total));
    return {GroupProgress::Kind::copying, fraction};
}

QString offloadedTrailing(qint64 missingInView)
{
    return missingInView == 0 ? QStringLiteral("All copies present") : QString(QString::number(missingInView) + u" missing");
}

QString offloadedDetail(const std::optional<LedgerEntry> &entry, const QString &home)
{
    if (!entry)
        return {};
    QString path = entry->destinationPath;
    // The slash after the home path keeps a sibling out: for /home/user, /home/user/A.MOV becomes
    // ~/A.MOV while /home/user2/A.MOV stays whole. An empty home or the root is not shortened.
    if (!home.isEmpty() && home != u"/" && (path == home || path.startsWith(home + u'/')))
        path = u'~' + path.mid(home.size());
    return u"Copy: " + path;
}

QString offloadedAccessibility(const QString &fileName, bool isMissing, bool isReoffload)
{
    QString text = fileName
                   + (isMissing ? QStringLiteral(", copy missing at the destination") : QStringLiteral(", offloaded"));
    if (isReoffload)
        text += u", will be re-offloaded";
    return text;
}

QString skippedDetail(const std::optional<double> &duration, qint64 size, int sidecars)
{
    QString text = (duration ? DurationFormatting::shortText(*duration) : QStringLiteral("Short")) + u" · "
                   + ByteCount::fileStyle(size);
    // No sidecars add nothing to the text, and one takes the singular.
    if (sidecars == 1)
        text += u" · 1 sidecar";
    else if (sidecars > 1)
        text += u" · " + QString::number(sidecars) + u" sidecars";
    return text;
}

QString skippedAccessibility(const QString &fileName, const std::optional<double> &duration)
{
    QString text = fileName + u", short clip";
    if (duration)
        text += u", " + DurationFormatting::shortText(*duration) + u" long";
    return text + u", skipped";
}

QString reoffloadLabel(qint64 reoffloading)
{
    return reoffloading == 0 ? QStringLiteral("Re-offload…") : QString(u"Re-offloading " + QString::number(reoffloading));
}

QString reoffloadAccessibility(qint64 reoffloading)
{
    return reoffloading == 0 ? QStringLiteral("Re-offload")
                             : QString(u"Re-offloading " + QString::number(reoffloading) + u" files");
}

QString reoffloadMissingTitle(qint64 missingInView)
{
    QString title = QStringLiteral("Re-offload Missing Copies");
    if (missingInView > 0)
        title += u" (" + QString::number(missingInView) + u')';
    return title;
}

QString cameraDisplayName(const Camera &camera)
{
    // Trims only spaces and tabs, by moving two bounds inward. The bounds are compared before each
    // character is read, so a blank or empty name ends with them equal and becomes "Untitled
    // Camera" without reading outside the string.
    qsizetype begin = 0;
    qsizetype end = camera.name.size();
    while (begin < end && (camera.name.at(begin) == u' ' || camera.name.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (camera.name.at(end - 1) == u' ' || camera.name.at(end - 1) == u'\t'))
        --end;
    return begin == end ? QStringLiteral("Untitled Camera") : camera.name.mid(begin, end - begin);
}

namespace {
// The returned pointer points into `cameras`, so it is good only while that list lives unchanged.
// It is null both without a selection and when the selected id is no longer in the list.
const Camera *find(const QList<Camera> &cameras, const std::optional<QUuid> &selection)
{
    if (!selection)
        return nullptr;
    for (const Camera &camera : cameras)
        if (camera.id == *selection)
            return &camera;
    return nullptr;
}
} // namespace

QString cameraLabel(const QList<Camera> &cameras, const std::optional<QUuid> &selection, bool isUsed)
{
    // A selection that matches no camera falls through to the prompts, as if nothing were chosen.
    // An empty list asks for a camera before `isUsed` decides whether choosing one is needed or
    // optional.
    if (const Camera *chosen = find(cameras, selection))
        return cameraDisplayName(*chosen);
    if (cameras.isEmpty())
        return QStringLiteral("Add a camera…");
    return isUsed ? QStringLiteral("Choose a camera…") : QStringLiteral("None (optional)");
}

QString cameraAccessibility(const QList<Camera> &cameras, const std::optional<QUuid> &selection)
{
    const Camera *chosen = find(cameras, selection);
    return u"Camera, " + (chosen ? cameraDisplayName(*chosen) : QStringLiteral("none chosen"));
}

} // namespace MediaStageTexts
