/*
 * Keeps one list of left sessions and prunes it whenever the selection moves, so lookups by card
 * go straight through what remains.
 */
#include "app/cards/LeftCards.h"

#include "volumes/VolumeWatcher.h"

#include <utility>

LeftCards::LeftCards(const VolumeWatcher &watcher, QObject *parent)
    : QObject(parent), m_watcher(watcher)
{
}

std::shared_ptr<OffloadSession> LeftCards::sessionOf(const CardRef &card) const
{
    for (const Left &left : m_left)
        if (left.card == card)
            return left.session;
    return nullptr;
}

void LeftCards::leave(const std::shared_ptr<OffloadSession> &session, const QString &nextPath)
{
    const QList<CardVolume> &cards = m_watcher.cards();
    // Pruning comes before the early return, so a call without a session still clears the next
    // card and those gone.
    m_left.removeIf([&](const Left &left) { return left.card.path == nextPath || !left.card.in(cards); });
    if (!session || session->card().url == nextPath || !cards.contains(session->card()))
        return;
    // The connections hang on this object: removing the entry ends them even if someone else still
    // holds the session.
    auto link = std::make_shared<QObject>();
    for (auto signal : {&OffloadSession::inventoryChanged, &OffloadSession::skippedShortChanged})
        connect(session.get(), signal, link.get(), [this] { Q_EMIT leftCardChanged(); });
    m_left.append(Left{CardRef::of(session->card()), session, std::move(link)});
}

void LeftCards::drop(const QString &path)
{
    // Matches by path alone, where forget needs the whole CardRef to be equal.
    m_left.removeIf([&](const Left &left) { return left.card.path == path; });
}

void LeftCards::forget(const CardRef &card)
{
    m_left.removeIf([&](const Left &left) { return left.card == card; });
}
