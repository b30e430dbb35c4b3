/*
 * Gets cards an erase left read-only or unmounted back to the user, and keeps one sentence for
 * each card left read-only. The blocking work goes to ModelWork as two closures: the first works
 * on copies and never uses `this`, the second takes its answer and updates the sentences or the
 * status line. sentencesChanged() follows changes to the list, and givenBack() follows each
 * background answer, whatever it was.
 */
#include "app/cards/HeldCards.h"

#include "app/ModelWork.h"
#include "app/StatusLine.h"
#include "app/cards/CardController.h"
#include "volumes/VolumeWatcher.h"

#include <algorithm>
#include <utility>

HeldCards::HeldCards(Parts parts, QObject *parent)
    : QObject(parent),
      m_work(parts.work),
      m_cards(parts.cards),
      m_watcher(parts.watcher),
      m_status(parts.status),
      m_recordPath(std::move(parts.recordPath)),
      m_giveBack(std::move(parts.giveBack))
{
    connect(&m_watcher, &VolumeWatcher::cardsChanged, this, &HeldCards::followCards);
}

void HeldCards::start()
{
    // Returning here emits no givenBack(), as no work was started.
    if (m_work.isClosed() || !m_giveBack)
        return;
    m_work.run(
        this,
        [path = m_recordPath, giveBack = m_giveBack,
         stop = m_work.stopToken()]() -> std::optional<std::pair<HeldCardRecord, CardGiveBack::Result>> {
            // No record gives an empty answer, which still reaches the second closure.
            const std::optional<HeldCardRecord> record = HeldCardRecord::read(path);
            if (!record)
                return std::nullopt;
            const CardGiveBack::Result result = giveBack(*record, stop);
            // Kept while the card is connected and not given back: the next start tries again.
            if (result.left == HeldCardRecord::Left::givenBack || result.left == HeldCardRecord::Left::gone)
                HeldCardRecord::remove(path);
            return std::pair(*record, result);
        },
        [this](const std::optional<std::pair<HeldCardRecord, CardGiveBack::Result>> &answer) {
            if (answer) {
                const auto &[record, result] = *answer;
                // A card formatted meanwhile is no longer known by the recorded UUID: what became of it is said where
                // no row needs to be found for it.
                if (result.left == HeldCardRecord::Left::readOnly && result.format != CardGiveBack::Format::formatted)
                    say(record.uuid, record.mountPoint, CardGiveBack::sentence(record.name, result));
                else
                    answered(record.name, result);
            }
            // Emitted without a record too, so whoever waits for the start's answer isn't left
            // waiting.
            Q_EMIT givenBack();
        });
}

void HeldCards::leftHeld(const CardRef &card, HeldCardRecord::Left left)
{
    const CardVolume volume = card.volume();
    // The erase hands over only the state, so the reason for a read-only card is filled in here. A
    // card given back or gone needs no word.
    if (left == HeldCardRecord::Left::readOnly)
        say(volume.uuid.value_or(QString()), volume.url,
            CardGiveBack::sentence(card.name, {left, QStringLiteral("another program was using it"), {}}));
    else if (left == HeldCardRecord::Left::unmounted)
        m_status.say(CardGiveBack::sentence(card.name, {left, {}, {}}));
}

void HeldCards::answered(const QString &name, const CardGiveBack::Result &result)
{
    // An empty sentence means there is nothing to tell, and it isn't passed on.
    if (const QString said = CardGiveBack::sentence(name, result); !said.isEmpty())
        m_status.say(said);
}

void HeldCards::say(const QString &uuid, const QString &mountPoint, const QString &sentence)
{
    // Any earlier sentence of this card goes first, so it never has two. Without a UUID the mount
    // point decides, which also takes out an entry with a UUID recorded at that place.
    m_left.removeIf([&](const Left &left) {
        return uuid.isEmpty() ? left.mountPoint == mountPoint : left.uuid == uuid;
    });
    m_left.append({uuid, mountPoint, sentence});
    Q_EMIT sentencesChanged();
}

bool HeldCards::names(const Left &left, const CardVolume &card)
{
    // An entry's UUID decides alone, so its card is still found after being mounted elsewhere, and
    // another card at the old place doesn't inherit the sentence.
    if (!left.uuid.isEmpty())
        return card.uuid == left.uuid;
    return card.url == left.mountPoint;
}

std::optional<QString> HeldCards::sentence(const CardVolume &card) const
{
    for (const Left &left : m_left)
        if (names(left, card))
            return left.sentence;
    return std::nullopt;
}

void HeldCards::drop(const CardVolume &card)
{
    if (m_left.removeIf([&](const Left &left) { return names(left, card); }) > 0)
        Q_EMIT sentencesChanged();
}

void HeldCards::followCards()
{
    // A card that left takes its sentence with it: plugged in again, it is mounted as any card is.
    const QList<CardVolume> cards = m_watcher.cards();
    // An entry stays only while some connected card matches it. A card that comes back with a new
    // UUID, as after a format, therefore loses its sentence as well.
    const qsizetype dropped = m_left.removeIf([&](const Left &left) {
        return std::none_of(cards.cbegin(), cards.cend(), [&](const CardVolume &card) { return names(left, card); });
    });
    if (dropped > 0)
        Q_EMIT sentencesChanged();
}

void HeldCards::makeWritable(const CardRef &card)
{
    // The volume is looked up again, as the card may have left since its row was shown. Requiring
    // a sentence keeps this away from cards that are read-only for reasons other than an erase.
    const std::optional<CardVolume> connected = m_cards.connected(card);
    if (m_work.isClosed() || !connected || !isLeftReadOnly(*connected) || !m_giveBack)
        return;
    // The card is found by the device it is mounted from now.
    m_work.run(
        this,
        [giveBack = m_giveBack, volume = *connected, path = m_recordPath,
         stop = m_work.stopToken()]() -> std::optional<CardGiveBack::Result> {
            // Built from the mount table rather than read from the file, which may be absent or
            // name another card. None when the card is no longer mounted from a device.
            const std::optional<HeldCardRecord> record = HeldCardRecord::of(volume, MountTable::read());
            if (!record)
                return std::nullopt;
            // The record's file is looked at only after this: it stays when it names another
            // device or the card wasn't given back, so the next start() can still follow it.
            const CardGiveBack::Result result = giveBack(*record, stop);
            // An earlier run's record of this very card is done with too.
            if (const std::optional<HeldCardRecord> kept = HeldCardRecord::read(path);
                kept && kept->device == record->device && result.left == HeldCardRecord::Left::givenBack)
                HeldCardRecord::remove(path);
            return result;
        },
        [this, volume = *connected, name = card.name](const std::optional<CardGiveBack::Result> &result) {
            // No result means the card was no longer mounted, so its sentence is over just as for
            // one given back or gone. A card now left unmounted goes to the status line instead,
            // and followCards() drops its sentence once the watcher no longer lists it.
            if (!result || result->left == HeldCardRecord::Left::givenBack || result->left == HeldCardRecord::Left::gone)
                drop(volume);
            else if (result->left == HeldCardRecord::Left::readOnly)
                say(volume.uuid.value_or(QString()), volume.url, CardGiveBack::sentence(name, *result));
            else
                answered(name, *result);
            Q_EMIT givenBack();
        });
}
