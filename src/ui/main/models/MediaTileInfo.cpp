/*
 * Builds the sentence a tile is announced with. It starts with the kind and the shown name, then
 * appends the optional pieces in a fixed order; each piece brings its own leading separator, so an
 * absent one leaves no gap.
 */
#include "ui/main/models/MediaTileInfo.h"

#include "scanning/DurationFormatting.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"

namespace {

QString kindWord(MediaCategory category)
{
    switch (category) {
    case MediaCategory::video:
        return QStringLiteral("Video");
    case MediaCategory::photo:
        return QStringLiteral("Photo");
    case MediaCategory::audio:
        return QStringLiteral("Audio");
    case MediaCategory::other:
        break;
    }
    return QStringLiteral("Other");
}

// The words for failed and notCopied are the same; the reason, when there is one, comes from
// outcome.
QString statusPiece(MediaTileInfo::Status::Kind kind)
{
    switch (kind) {
    case MediaTileInfo::Status::copying:
        return QStringLiteral(", copying now");
    case MediaTileInfo::Status::pending:
        return {};
    case MediaTileInfo::Status::verified:
        return QStringLiteral(", copied and verified");
    case MediaTileInfo::Status::offloaded:
        return QStringLiteral(", already offloaded");
    case MediaTileInfo::Status::missing:
        return QStringLiteral(", copy missing at the destination");
    case MediaTileInfo::Status::skipped:
        return QStringLiteral(", short clip, skipped");
    case MediaTileInfo::Status::failed:
    case MediaTileInfo::Status::notCopied:
        return QStringLiteral(", not copied");
    }
    return {};
}

} // namespace

QString MediaTileInfo::fileName() const
{
    return FileName::lastComponent(clip.url).toString();
}

QString MediaTileInfo::accessibilityText() const
{
    const QString file = fileName();
    // The kind is judged by the name on the card, not by the shown name, which may be a planned
    // one.
    QString text = kindWord(MediaCategory::ofName(file)) + QStringLiteral(", ") + name;
    // For a clip A001.mov shown as Day1.mov the text becomes "Video, Day1.mov, from A001.mov".
    if (name != file)
        text += QStringLiteral(", from ") + file;
    // Tests whether a duration is present, not its value, so a length of 0 is still spoken.
    if (duration)
        text += QStringLiteral(", ") + DurationFormatting::shortText(*duration) + QStringLiteral(" long");
    if (sidecars == 1)
        text += QStringLiteral(", with 1 sidecar");
    else if (sidecars > 1)
        text += QStringLiteral(", with ") + QString::number(sidecars) + QStringLiteral(" sidecars");
    text += statusPiece(status.kind);
    // Has to follow the status piece directly, so that the two read as "not copied: reason".
    if (!outcome.isEmpty())
        text += QStringLiteral(": ") + outcome;
    if (isIncludedShort)
        text += QStringLiteral(", short clip included anyway");
    if (isReoffload)
        text += QStringLiteral(", will be re-offloaded");
    return text;
}
