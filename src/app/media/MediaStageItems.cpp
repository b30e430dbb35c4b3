#include "app/media/MediaStageItems.h"

#include "app/ByteCount.h"
#include "app/media/ClipTileFolding.h"
#include "app/media/MediaStageTexts.h"
#include "engine/OffloadSession.h"
#include "engine/SidecarMatcher.h"
#include "scanning/FileName.h"

#include <QHash>
#include <QStringList>

namespace MediaStageItems {

namespace {

QString fileNameOf(const Clip &clip)
{
    return FileName::lastComponent(clip.url).toString();
}

} // namespace

QList<Item> toCopy(const QList<PlannedFile> &plan, const std::optional<MediaCategory> &filter, bool grid,
                   const FileRules &rules)
{
    const QList<PlannedFile> shown = MediaStageTexts::filtered(plan, filter);
    QList<Item> items;
    items.reserve(shown.size());
    if (!grid) {
        for (const PlannedFile &file : shown)
            items.append({file.id(), file.clip, file, {}, {}, 0});
        return items;
    }
    QHash<QString, qsizetype> byID;
    QStringList ids;
    QList<Clip> clips;
    ids.reserve(shown.size());
    clips.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (byID.contains(shown.at(i).id()))
            continue;
        byID.insert(shown.at(i).id(), i);
        ids.append(shown.at(i).id());
        clips.append(shown.at(i).clip);
    }
    const SidecarMatcher::Result matched = SidecarMatcher::match(clips, rules);
    for (const ClipTileFolding::Tile &tile : ClipTileFolding::fold(ids, matched.primaryOf)) {
        const PlannedFile &main = shown.at(byID.value(tile.id));
        Item item{tile.id, main.clip, main, {}, {}, 0};
        for (const QString &sidecar : tile.sidecars) {
            const PlannedFile &file = shown.at(byID.value(sidecar));
            item.sidecars.append(file.clip);
            item.plannedSidecars.append(file);
        }
        items.append(std::move(item));
    }
    return items;
}

QList<Item> offloaded(const QList<Clip> &shown, bool grid, const FileRules &rules)
{
    QList<Item> items;
    items.reserve(shown.size());
    if (!grid) {
        for (const Clip &clip : shown)
            items.append({clip.relativePath, clip, std::nullopt, {}, {}, 0});
        return items;
    }
    QHash<QString, qsizetype> byID;
    QStringList ids;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        byID.insert(shown.at(i).relativePath, i);
        ids.append(shown.at(i).relativePath);
    }
    const SidecarMatcher::Result matched = SidecarMatcher::match(shown, rules);
    for (const ClipTileFolding::Tile &tile : ClipTileFolding::fold(ids, matched.primaryOf)) {
        Item item{tile.id, shown.at(byID.value(tile.id)), std::nullopt, {}, {}, 0};
        for (const QString &sidecar : tile.sidecars)
            item.sidecars.append(shown.at(byID.value(sidecar)));
        items.append(std::move(item));
    }
    return items;
}

QList<Item> skipped(const ShortClipSkip &skip)
{
    QList<Item> items;
    items.reserve(skip.clips.size());
    for (const Clip &clip : skip.clips)
        items.append({clip.relativePath, clip, std::nullopt, {}, {}, skip.sidecarCounts.value(clip.relativePath)});
    return items;
}

namespace {

// A tile whose file or a companion failed says so with the first failure's sentence; one the run stopped before says
// that.
void markNotCopied(Cell &cell, const QList<Clip> &group, const RunOutcomes &outcomes)
{
    std::optional<RunOutcomes::NotCopied> shown;
    for (const Clip &clip : group) {
        const std::optional<RunOutcomes::NotCopied> outcome = outcomes.notCopied(clip.relativePath);
        if (outcome && (!shown || (outcome->failed && !shown->failed)))
            shown = outcome;
    }
    if (!shown)
        return;
    cell.status = shown->failed ? Cell::Status::failed : Cell::Status::notCopied;
    cell.outcome = shown->reason;
}

} // namespace

Cell cell(const Item &item, const CellContext &context)
{
    Cell cell;
    const OffloadSession *session = context.session;
    if (!session)
        return cell;
    cell.duration = session->duration(item.clip);
    cell.sidecars = int(item.sidecars.size());
    switch (context.scope) {
    case ListScope::toCopy: {
        qint64 total = item.clip.size;
        for (const Clip &sidecar : item.sidecars)
            total += sidecar.size;
        const QString fileName = fileNameOf(item.clip);
        cell.name = item.planned ? item.planned->fileName : fileName;
        cell.detail = fileName + u" · " + ByteCount::fileStyle(total);
        QList<Clip> group{item.clip};
        group.append(item.sidecars);
        const MediaStageTexts::GroupProgress state =
            MediaStageTexts::groupProgress(group, context.verifiedIDs, context.running, context.progress.currentID,
                                           context.progress.currentFileBytes);
        if (state.kind == MediaStageTexts::GroupProgress::Kind::verified)
            cell.status = Cell::Status::verified;
        else if (state.kind == MediaStageTexts::GroupProgress::Kind::copying)
            cell.status = Cell::Status::copying;
        else if (context.outcomes)
            markNotCopied(cell, group, *context.outcomes);
        cell.fraction = state.fraction;
        cell.isReoffload = context.reoffloadingIDs.contains(item.id);
        cell.isIncludedShort = session->isShortClip(item.clip) && !context.skippedShortIDs.contains(item.id);
        cell.isPlaceholderName = context.placeholderNames;
        break;
    }
    case ListScope::offloaded: {
        const std::optional<LedgerEntry> entry = context.ledgerEntry ? context.ledgerEntry(item.clip) : std::nullopt;
        cell.name = entry ? FileName::lastComponent(entry->destinationPath).toString() : fileNameOf(item.clip);
        const bool missing = context.missingIDs.contains(item.id);
        cell.detail = missing ? QStringLiteral("Copy missing") : fileNameOf(item.clip);
        bool anyMissing = missing;
        for (const Clip &sidecar : item.sidecars)
            anyMissing = anyMissing || context.missingIDs.contains(sidecar.relativePath);
        cell.status = anyMissing ? Cell::Status::missing : Cell::Status::offloaded;
        cell.isReoffload = context.reoffloadingIDs.contains(item.id);
        break;
    }
    case ListScope::skipped:
        cell.name = fileNameOf(item.clip);
        cell.detail = ByteCount::fileStyle(item.clip.size);
        cell.sidecars = item.skippedSidecars;
        cell.status = Cell::Status::skipped;
        break;
    }
    return cell;
}

} // namespace MediaStageItems
