#include "app/cards/CardErase.h"

#include "app/ModelWork.h"
#include "app/cards/CardController.h"
#include "app/cards/LedgerRecovery.h"
#include "engine/StillReadyCheck.h"
#include "platform/Log.h"
#include "scanning/Ledger.h"
#include "volumes/VolumeWatcher.h"

#include <QStorageInfo>

#include <utility>

namespace {

// What the background job hands back: the erase's end, and the card judged again when its last re-check found copies
// wanting.
struct JobEnd
{
    CardErase::End end;
    std::optional<CardInventory> judged;
};

std::optional<QString> volumeOf(const std::optional<QString> &destination)
{
    if (!destination)
        return std::nullopt;
    const QStorageInfo volume(*destination);
    return volume.isValid() ? std::optional(volume.rootPath()) : std::nullopt;
}

void keep(const HeldCardRecord &record, const QString &path)
{
    if (const Expected<void> written = record.write(path); !written)
        qCWarning(Log::app, "The held card isn't recorded: %s", qUtf8Printable(written.error()));
}

// Right before the format is asked, and only then: UDisks2 goes on without Orvel, so a start after a kill from here on
// looks for the card under the new file system's UUID. The format goes ahead whether or not that could be kept.
bool formatAsked(const std::optional<HeldCardRecord> &record, const QString &path)
{
    if (record) {
        HeldCardRecord asked = *record;
        asked.formatAsked = true;
        keep(asked, path);
    }
    return true;
}

} // namespace

CardErase::CardErase(const Parts &parts, const Card &card, QObject *parent)
    : QObject(parent),
      m_work(parts.work),
      m_cards(parts.cards),
      m_watcher(parts.watcher),
      m_offered(card.offered),
      m_volume(card.offered.volume()),
      m_state(FormatState::checkingCard(m_volume.name))
{
    // Held before anyone hears of the erase: whoever follows it finds the card already kept from other work.
    m_cards.eraseBegins(m_volume.url);
    // The card the user said yes to, known from now on by its device and file system wherever its mount point is:
    // another card of its label may take that place before the erase first reaches it.
    const CardIdentity confirmed{m_watcher.hold(m_volume.url), m_volume.uuid};
    m_check = std::make_shared<FormatCheckRun>(
        this,
        [this](qint64 compared, qint64 total) {
            if (!m_over)
                setState(FormatState::comparingFiles(m_volume.name, compared, total));
        },
        [this] {
            if (!m_over)
                setState(FormatState::waitingForCard(m_volume.name));
        },
        m_work.stopToken(), parts.checkTiming,
        [this] {
            // Asked of UDisks2: past undoing, so nothing to stop.
            if (!m_over)
                setState(FormatState::formattingCard(m_volume.name));
        });

    const std::shared_ptr<OffloadSession> &session = card.session;
    const CardInventory inventory = session->inventory();
    m_work.run(
        this,
        [card = m_volume, ledger = parts.ledger, destination = card.destination, skip = session->skippedShort(),
         rules = card.rules, inventory, formatter = parts.formatter, sample = parts.sample, check = m_check,
         recordPath = parts.recordPath, mountTable = parts.mountTable, confirmed] {
            // Kept before the card is first unmounted, and until it is given back: a process killed meanwhile leaves
            // it for the next start. Only the card confirmed is ever held: another card at its place is not recorded.
            const std::optional<HeldCardRecord> record =
                confirmed.device ? HeldCardRecord::of(card, *confirmed.device, mountTable()) : std::nullopt;
            if (record)
                keep(*record, recordPath);
            // The last look at the card, after the formatter's own checks: a fresh scan against what the user saw.
            StillReadyCheck stillReady =
                StillReadyCheck::atConfirmation(card, rules, ledger->entriesByKey(), inventory, skip);
            stillReady.sample = sample;
            stillReady.progress = [check](qint64 compared, qint64 total) { check->compared(compared, total); };
            stillReady.stop = check->stopToken();
            QList<LedgerEntry> wanting;
            stillReady.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy); };
            // What the re-check compared, for the look again at the copies right before the erase.
            std::optional<StillReadyCheck::Result> checked;
            const auto reCheck = [&stillReady, &check, &card, &checked](const QString &heldAt) -> std::optional<QString> {
                // Unmounted from where the user had it: whatever program held it let go.
                check->cardFree();
                // The card is read where it is held still, read-only.
                stillReady.volumePath = heldAt;
                checked = stillReady.run();
                // Stopped before it answered, or at the last moment: the erase ends as any stopped erase does.
                if (checked->stopped || (!checked->refusal && !check->pass()))
                    return QStringLiteral("%1 wasn’t formatted.").arg(card.name);
                return checked->refusal;
            };
            const auto lookAgain = [&stillReady, &checked, &card]() -> std::optional<QString> {
                if (!checked)
                    return QStringLiteral("%1 wasn’t formatted.").arg(card.name);
                return stillReady.lookAgain(*checked);
            };
            JobEnd done;
            // The user's Stop reaches a wait for a busy card, at either unmount, through the check's own stop.
            // Until the format is asked: once it is, the user's Stop is refused.
            done.end.outcome = formatter->format(card, confirmed, destination, volumeOf(destination), reCheck,
                                                 lookAgain, check->stopToken(), [&check] { check->cardBusy(); },
                                                 [&check, &record, &recordPath] {
                                                     return check->formatAsked() && formatAsked(record, recordPath);
                                                 });
            if (record) {
                done.end.left = record->look(mountTable());
                if (done.end.left == HeldCardRecord::Left::givenBack || done.end.left == HeldCardRecord::Left::gone)
                    HeldCardRecord::remove(recordPath);
                // Over without a kill: the outcome says whether it was formatted, and all the next start has left to
                // do is give the card back.
                else if (done.end.outcome.kind != FormatOutcome::formatted)
                    keep(*record, recordPath);
            }
            // What the check read of another card that took the confirmed card's place says nothing of its copies.
            if (done.end.outcome.anotherCard) {
                checked.reset();
                wanting.clear();
            }
            // An old entry whose copy the check compared and found the same is looked for on its drive from now on,
            // whatever the erase came to: the next check need not find it by its path again.
            if (checked && !checked->placed.isEmpty())
                ledger->notePlaces(checked->placed);
            // A copy found wanting is missing from now on, for this card and every later look at it: the ledger
            // keeps that, and the card is judged again against it before the user reads the refusal.
            if (!wanting.isEmpty()) {
                ledger->markFoundWanting(wanting);
                done.judged = LedgerRecovery::reclassified(inventory, card.volumeIdentity(), *ledger);
            }
            return done;
        },
        [this, inventory, shown = std::weak_ptr<OffloadSession>(session)](const JobEnd &done) {
            // Unless something judged the card meanwhile, from a newer look.
            if (const std::shared_ptr<OffloadSession> judged = shown.lock();
                done.judged && judged && judged->inventory() == inventory)
                judged->setInventory(*done.judged);
            answered(done.end);
        });
}

CardErase::~CardErase() = default;

void CardErase::answered(End end)
{
    // The same card, wherever UDisks2 mounted it again, keeps its row, selection and session there.
    end.back = m_watcher.letGo(m_volume.url);
    if (end.left != HeldCardRecord::Left::givenBack && end.left != HeldCardRecord::Left::gone)
        Q_EMIT cardLeftHeld(end.left);
    m_over = true;
    m_cards.eraseEnded();
    Q_EMIT ended(end);
    deleteLater();
}

void CardErase::setState(const FormatState &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

bool CardErase::stop()
{
    if (m_over || !m_check->stop())
        return false;
    // The check and the look again answer at once, and the busy card is asked no more: nothing is erased, and the
    // card is given back as the user had it before the outcome says so.
    setState(FormatState::formattingCard(m_volume.name));
    return true;
}
