/*
 * Judges two finished reads, of a card file and of its recorded copy, and turns the verdict into a
 * mark on the copy and a sentence for the user. The first check that applies decides: the card
 * file's own read, then where the copy is, then its bytes. Location therefore outranks content,
 * and identical bytes on the card still give `copyOnCard`. `unread`, `driveGone` and `cardGone`
 * are not produced by `judge`; they have to come from its callers.
 */
#include "engine/CopyVerdict.h"

#include "platform/MountPaths.h"

CopyVerdict::Kind CopyVerdict::judge(const SampleRead &original, const SampleRead &copy, const Card &card,
                                     const QString &recordedFileSystem, const CopyPlaces &places)
{
    if (!original.bytes || !original.stamp)
        return cardUnreadable;
    if (original.changedWhileRead)
        return changedWhileRead;
    if (copy.stamp) {
        // Device and inode of the two open files: the same file, however its path was reached.
        if (copy.stamp->sameFile(*original.stamp))
            return copyIsCardFile;
        // Without the path the kernel knows it by, nothing tells where the opened copy is.
        if (copy.openedPath.isEmpty())
            return cardUnreadable;
        // An empty `card.device` equals no device, so for a folder standing for a card only the
        // path can match here.
        if (MountPaths::isBeneath(copy.openedPath, card.root) || copy.stamp->device == card.device)
            return copyOnCard;
        // Sharing a file system is not enough: with the card at /cards/A inside it, a copy at
        // /cards/B/x passes, while /cards/A/x is on the card by whichever mount it was reached.
        if (const std::optional<CopyPlaces::Place> place = places.placeOfResolved(copy.openedPath);
            place && card.place
            && (place->fileSystem == card.place->fileSystem || copy.stamp->device == card.folderDevice)
            && MountPaths::isBeneath(place->path, card.place->path))
            return copyOnCard;
        // With no recorded file system this check is skipped; with one, a copy that no known mount
        // holds counts as off its drive.
        if (!recordedFileSystem.isEmpty()) {
            const std::optional<CopyPlaces::Holder> holder = places.holderOf(copy.openedPath);
            if (!holder || holder->fileSystem != recordedFileSystem)
                return copyOffItsDrive;
        }
    }
    if (!copy.bytes)
        return copyUnreadable;
    if (copy.changedWhileRead)
        return changedWhileRead;
    return *original.bytes == *copy.bytes ? same : different;
}

bool CopyVerdict::marksWanting(Kind kind)
{
    // The kinds answering false say nothing certain about the copy, so its record stays.
    switch (kind) {
    case different:
    case copyUnreadable:
    case copyIsCardFile:
    case copyOnCard:
    case copyOffItsDrive:
        return true;
    case unread:
    case same:
    case cardUnreadable:
    case changedWhileRead:
    case driveGone:
    case cardGone:
        return false;
    }
    return false;
}

std::optional<QString> CopyVerdict::refusal(Kind kind, const QString &relativePath, const QString &cardName)
{
    switch (kind) {
    case unread:
    case same:
        return std::nullopt;
    case different:
        // The two-argument `arg` substitutes in one pass, so a “%2” inside a file name stays as it
        // is.
        return QStringLiteral("The copy of “%1” at the destination doesn’t match the file on %2, so it wasn’t "
                              "formatted.")
            .arg(relativePath, cardName);
    case cardUnreadable:
    case copyUnreadable:
        return QStringLiteral("Orvel couldn’t compare “%1” with its copy, so %2 wasn’t formatted.")
            .arg(relativePath, cardName);
    case copyIsCardFile:
    case copyOnCard:
        return QStringLiteral("The copy of “%1” is on %2 itself, so it wasn’t formatted.").arg(relativePath, cardName);
    case copyOffItsDrive:
        return QStringLiteral("The copy of “%1” was found on another drive than its own, so %2 wasn’t formatted.")
            .arg(relativePath, cardName);
    case changedWhileRead:
        return QStringLiteral("“%1” or its copy changed while Orvel compared them, so %2 wasn’t formatted.")
            .arg(relativePath, cardName);
    case driveGone:
        return QStringLiteral("The destination drive stopped answering, so %1 wasn’t formatted.").arg(cardName);
    case cardGone:
        return QStringLiteral("%1 stopped answering, so it wasn’t formatted.").arg(cardName);
    }
    return std::nullopt;
}
