#include "app/cards/CardRescan.h"

#include "app/ModelWork.h"
#include "app/cards/CardController.h"
#include "app/cards/CardScanner.h"

#include <QSet>

#include <memory>
#include <utility>

namespace {

// The card's media files as a scan found them, by path and size, whatever their copies came to.
QSet<std::pair<QString, qint64>> filesOf(const CardInventory &inventory)
{
    QSet<std::pair<QString, qint64>> files;
    for (const QList<Clip> *clips : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        for (const Clip &clip : *clips)
            files.insert({clip.relativePath, clip.size});
    return files;
}

} // namespace

void CardRescan::scanAgain(const CardVolume &card)
{
    CardController &cards = m_cards;
    if (m_work.isClosed() || cards.isBusy() || cards.isFormatting() || cards.selectedCardID() != card.url
        || !cards.session())
        return;
    const std::weak_ptr<OffloadSession> shown = cards.session();
    m_scanner.scan(&cards, card, [&cards, card, shown](const CardScanner::Result &result, bool newest) {
        const std::shared_ptr<OffloadSession> still = shown.lock();
        // A run's summary gives way to the card as it is now, unless it shows problems the user has yet to see, or
        // the card holds the very files it shows: its row and badge follow the destination on their own, and the user
        // reads the refusal beside the run that led to it.
        const bool changed = !still || still->phase() != OffloadSession::Phase::finished
                             || filesOf(result.inventory) != filesOf(still->inventory());
        const bool current = newest && cards.selectedCardID() == card.url && still && still == cards.session()
                             && still->phase() != OffloadSession::Phase::running && !cards.holdsOutcome()
                             && !cards.isBusy() && !cards.isFormatting() && changed;
        cards.rescanned(card, result, current);
    });
}
