#include "engine/CardFormatter.h"

#include "engine/FormatGuard.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isWhiteSpaceOrLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85)
        return true;
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

QString trimmedMessage(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpaceOrLineBreak(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpaceOrLineBreak(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The folder itself, or the nearest folder above it that is there: a destination folder deleted outside Orvel is
// still where the disk that would hold it is, and its volume is what the guard compares with the card.
QString nearestFolder(const QString &path)
{
    if (!path.startsWith(u'/'))
        return path;
    QString folder = QDir::cleanPath(path);
    while (folder != u"/" && !QFileInfo::exists(folder))
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

FormatOutcome CardFormatter::notErased(const EraseResult &erase, const QString &cardName)
{
    const QString &name = cardName;
    FormatOutcome outcome;
    switch (erase.kind) {
    case EraseResult::moved:
        outcome = FormatOutcome::refusedWith(QStringLiteral("The card’s location changed. Reinsert it and try again."));
        break;
    case EraseResult::anotherCard:
        outcome = FormatOutcome::refusedWith(
            QStringLiteral("%1 is no longer where it was when you confirmed, so it wasn’t formatted.").arg(name));
        outcome.anotherCard = true;
        break;
    case EraseResult::busy:
        // One program keeps the card from the erase and from being given back: said once.
        if (erase.left.kind == CardLeft::readOnly && erase.left.busy) {
            outcome = FormatOutcome::refusedWith(
                QStringLiteral("Another program is using %1, so it wasn’t formatted and is still read-only. Close "
                               "it, then make %1 writable again.")
                    .arg(name));
            outcome.left = erase.left;
            return outcome;
        }
        outcome = FormatOutcome::refusedWith(
            QStringLiteral("Another program is using %1, so it wasn’t formatted. Close it and try again.").arg(name));
        break;
    case EraseResult::twin:
        outcome = FormatOutcome::refusedWith(
            QStringLiteral("Another card with the same file system as %1 is mounted, so %1 wasn’t formatted. Eject "
                           "that card and try again.")
                .arg(name));
        break;
    case EraseResult::refused: outcome = FormatOutcome::refusedWith(erase.text); break;
    case EraseResult::notHeld:
        outcome = FormatOutcome::refusedWith(
            QStringLiteral("Orvel couldn’t mount %1 read-only to check it, so it wasn’t formatted.").arg(name));
        break;
    case EraseResult::stopped:
        outcome = FormatOutcome::refusedWith(QStringLiteral("%1 wasn’t formatted.").arg(name));
        break;
    case EraseResult::notRun:
        outcome = FormatOutcome::failedWith(QStringLiteral("Couldn’t run UDisks: ") + erase.text);
        break;
    case EraseResult::failed: {
        const QString message = trimmedMessage(erase.text);
        outcome = FormatOutcome::failedWith(message.isEmpty() ? QStringLiteral("UDisks couldn’t format %1.").arg(name)
                                                              : message);
        break;
    }
    case EraseResult::erased: break;
    }
    // A card not left as the user had it says so, beside why it was not erased: read-only, it takes the user's
    // step to be written to again.
    if (const QString left = erase.left.sentence(name); !left.isEmpty()) {
        outcome.text += u' ' + left;
        outcome.left = erase.left;
    }
    return outcome;
}

FormatOutcome CardFormatter::format(const CardVolume &card, const CardIdentity &confirmed,
                                    const std::optional<QString> &destinationPath,
                                    const std::optional<QString> &destinationVolume,
                                    const HeldCheck &stillReady, const StillReady &lookAgain, std::stop_token stop,
                                    std::function<void()> busy, std::function<bool()> goAhead) const
{
    const auto cardFacts = facts(card.url);
    if (!cardFacts)
        return FormatOutcome::refusedWith(QStringLiteral("Orvel couldn’t read information about %1.").arg(card.name));
    const auto bootFacts = facts(QStringLiteral("/"));
    if (!bootFacts)
        return FormatOutcome::refusedWith(
            QStringLiteral("Orvel couldn’t check your startup disk, so it won’t format anything."));
    // The destination's disk is read from its volume, else from the folder itself (the volume that holds it).
    std::optional<DiskFacts> destinationFacts = destinationVolume ? facts(*destinationVolume) : std::nullopt;
    if (!destinationFacts && destinationPath)
        destinationFacts = facts(*destinationPath);
    const std::optional<QString> destinationFolder =
        destinationPath ? std::optional(nearestFolder(*destinationPath)) : destinationVolume;
    if (!destinationFacts && destinationPath && destinationFolder != destinationPath)
        destinationFacts = facts(*destinationFolder);

    if (auto refusal = FormatGuard::refusal(*cardFacts, card.url, bootFacts, destinationFacts, destinationPath))
        return FormatOutcome::refusedWith(*refusal);
    // Erasing is the one thing that cannot be undone: a destination whose disk cannot be checked could be this
    // very card, so nothing is erased without knowing. A folder on no block device at all (a tmpfs, a network
    // share) is on no card.
    if (!destinationFacts && destinationFolder && !DiskFacts::onNoBlockDevice(*m_runner, *destinationFolder))
        return FormatOutcome::refusedWith(QStringLiteral(
            "Orvel couldn’t check the disk that holds your destination folder, so it won’t format anything."));

    const auto fileSystem = CardFileSystem::detect(cardFacts->filesystemType, cardFacts->filesystemName);
    if (!fileSystem) {
        const QString found = cardFacts->filesystemName.value_or(
            cardFacts->filesystemType.value_or(QStringLiteral("this format")));
        return FormatOutcome::refusedWith(
            QStringLiteral("%1 uses %2. Orvel formats exFAT and FAT32 cards only — format it in your camera instead.")
                .arg(card.name, found));
    }

    const QString name = fileSystem->volumeName(cardFacts->volumeName.value_or(card.name));
    // The card is held still from before the re-check to the erase, so nothing written to it can go unseen; its
    // copies are not, and whatever was written to them meanwhile is seen right before each try to unmount it, last.
    EraseResult erase =
        m_eraser->erase(cardFacts->deviceIdentifier, *fileSystem, name, *cardFacts->mountPoint,
                        EraseChecks{stillReady, lookAgain, std::move(stop), std::move(busy), std::move(goAhead),
                                    confirmed});
    if (erase.kind != EraseResult::erased) {
        // Another program may have mounted the card, or unmounted it, since Orvel last tried: the user is told where
        // it is, not what Orvel tried.
        if (erase.left.kind != CardLeft::asTheUserHadIt)
            erase.left =
                CardLeft::now(erase.left, QStringLiteral("/dev/") + cardFacts->deviceIdentifier, m_mountTable());
        return notErased(erase, card.name);
    }
    // The erased volume may come back under its new name: find it again by its device.
    const auto after = facts(cardFacts->deviceIdentifier);
    std::optional<QString> mountPoint = after ? after->mountPoint : std::nullopt;
    if (!mountPoint)
        mountPoint = erase.mountPoint;
    return FormatOutcome::formattedAs(name, mountPoint);
}
