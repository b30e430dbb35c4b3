#include "app/cards/CardController.h"

#include "app/AppWindows.h"
#include "app/ModelWork.h"
#include "app/cards/LedgerRecovery.h"
#include "app/offload/OffloadOutcome.h"
#include "engine/StillReadyCheck.h"
#include "platform/Log.h"
#include "scanning/ClipScanner.h"
#include "scanning/DurationFormatting.h"
#include "scanning/Ledger.h"
#include "scanning/MediaCategory.h"
#include "stores/AppSettings.h"
#include "volumes/ImportPrompter.h"
#include "volumes/VolumeWatcher.h"

#include <QPointer>
#include <QStorageInfo>

#include <utility>

namespace {

// Duration reads in flight per scan; each is bounded by the reader's own timeout.
constexpr qint64 durationReadWidth = 4;

QSet<MediaCategory> allCategories()
{
    const QList<MediaCategory> &all = MediaCategory::allCases();
    return QSet<MediaCategory>(all.begin(), all.end());
}

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

CardController::CardController(Parts parts, QObject *parent)
    : QObject(parent),
      m_settings(parts.settings),
      m_ledger(std::move(parts.ledger)),
      m_watcher(parts.watcher),
      m_prompter(parts.prompter),
      m_windows(parts.windows),
      m_work(parts.work),
      m_offloadStarting(std::move(parts.offloadStarting)),
      m_formatter(std::move(parts.formatter)),
      m_ejector(std::move(parts.ejector)),
      m_durationScanner(std::make_shared<DurationScanner>(std::move(parts.durationReader), durationReadWidth)),
      m_testHost(parts.testHost),
      m_copies(new CopyWatch(m_ledger, this))
{
    wireSubscriptions();

    VolumeWatcher &watcher = m_watcher;
    watcher.onCardInserted = [self = QPointer<CardController>(this)](const CardVolume &card, bool isNewMount) {
        if (self)
            self->cardInserted(card, isNewMount);
    };
    watcher.onCardRemoved = [self = QPointer<CardController>(this)](const CardVolume &card) {
        if (self)
            self->cardRemoved(card);
    };
    // A question about a card closes when the card leaves, whichever card is selected meanwhile.
    connect(&watcher, &VolumeWatcher::cardsChanged, this, &CardController::followQuestion);
}

void CardController::wireSubscriptions()
{
    connect(m_ledger.get(), &Ledger::entriesChanged, this, &CardController::followLedger);
    connect(m_copies, &CopyWatch::changed, this, &CardController::copiesChanged);
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged,
                        &CardController::cardInventoryChanged, &CardController::isScanningChanged,
                        &CardController::isEjectingChanged, &CardController::formatStateChanged})
        connect(this, signal, this, &CardController::followCopies);
    AppSettings &settings = m_settings;
    m_lastFileRules = settings.fileRules();
    connect(&settings, &AppSettings::fileRulesChanged, this,
            [this] { fileRulesDelivered(m_settings.fileRules()); });
    connect(&settings, &AppSettings::includedCategoriesChanged, this, [this] {
        if (m_session)
            m_session->setIncludedCategories(m_settings.includedCategories());
    });
    const auto shortRuleChanged = [this] {
        if (m_session)
            m_session->setShortRule(shortRule());
    };
    connect(&settings, &AppSettings::skipShortClipsChanged, this, shortRuleChanged);
    connect(&settings, &AppSettings::shortClipSecondsChanged, this, shortRuleChanged);
    connect(&settings, &AppSettings::dateFilterChanged, this, [this] {
        if (m_session)
            m_session->setDateFilter(m_settings.dateFilter());
    });
}

void CardController::fileRulesDelivered(const FileRules &rules)
{
    if (m_lastFileRules == rules)
        return;
    m_lastFileRules = rules;
    if (!m_session)
        return;
    const bool sameIgnores = rules.ignorePatterns == m_session->fileRules().ignorePatterns;
    m_session->setFileRules(rules);
    // The ignore patterns decide what the scan lists at all: only a new scan shows their effect.
    if (!sameIgnores && m_session->phase() == OffloadSession::Phase::ready && !m_isScanning
        && isCardListed(m_session->card()))
        select(m_session->card(), true);
}

// Derived state

bool CardController::isBusy() const
{
    if (!m_session)
        return false;
    switch (m_session->phase()) {
    case OffloadSession::Phase::running:
        return true;
    case OffloadSession::Phase::ready:
        return m_offloadStarting && m_offloadStarting(*m_session);
    case OffloadSession::Phase::finished:
        return false;
    }
    return false;
}

bool CardController::holdsOutcome() const
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::finished)
        return false;
    const std::optional<OffloadSummary> summary = m_session->summary();
    return summary && OffloadOutcome::hasProblems(*summary);
}

bool CardController::isFormatting() const
{
    return m_formatState.kind == FormatState::formatting;
}

std::optional<CardVolume> CardController::selectedCard() const
{
    if (m_selectedCardID) {
        for (const CardVolume &card : m_watcher.cards())
            if (card.url == *m_selectedCardID)
                return card;
    }
    if (m_session)
        return m_session->card();
    return std::nullopt;
}

bool CardController::isCardListed(const CardVolume &card) const
{
    return m_watcher.cards().contains(card);
}

std::optional<QString> CardController::refusal(const CardRef &card) const
{
    if (!card.in(m_watcher.cards()))
        return quoted(card.name) + QStringLiteral(" is no longer connected, so nothing was done.");
    return std::nullopt;
}

void CardController::askAbout(const CardRef &card, const Confirmation &confirmation, std::function<void()> confirmed)
{
    const quint64 id = ++m_questions;
    m_question = Question{id, card, confirmation};
    m_windows.confirm(confirmation,
                    [self = QPointer<CardController>(this), id, card, confirmed = std::move(confirmed)](bool yes) {
                        if (!self)
                            return;
                        if (self->m_question && self->m_question->id == id)
                            self->m_question.reset();
                        if (!yes)
                            return;
                        // Answered in the same turn as the card left, before the question could close.
                        if (const std::optional<QString> why = self->refusal(card)) {
                            self->m_windows.tell(*why);
                            return;
                        }
                        confirmed();
                    });
}

void CardController::followQuestion()
{
    if (!m_question || !refusal(m_question->card))
        return;
    const Question stale = *std::exchange(m_question, std::nullopt);
    qCInfo(Log::app, "Closing the question about %s: the card left", qUtf8Printable(Log::redacted(stale.card.path)));
    if (AppWindows *windows = m_windows.get())
        windows->withdraw(stale.confirmation);
    QString undone;
    switch (stale.confirmation.kind) {
    case Confirmation::format:
        undone = QStringLiteral(" was removed, so it wasn’t formatted.");
        break;
    case Confirmation::forgetHistory:
        undone = QStringLiteral(" was removed, so its history wasn’t forgotten.");
        break;
    case Confirmation::reoffloadEverything:
        undone = QStringLiteral(" was removed, so nothing was done.");
        break;
    }
    m_windows.tell(quoted(stale.card.name) + undone);
}

void CardController::menuWithdrawn(const CardRef &card)
{
    if (refusal(card))
        m_windows.tell(quoted(card.name) + QStringLiteral(" was removed, so nothing was done to it."));
}

std::optional<CardController::CardFacts> CardController::factsOf(const CardRef &card) const
{
    if (const std::optional<CardVolume> selected = selectedCard();
        selected && m_selectedCardID == selected->url && card.names(*selected))
        return CardFacts{m_session, m_cardInventory, true};
    for (const Left &left : m_left)
        if (left.card == card)
            return CardFacts{left.session, left.inventory, false};
    return std::nullopt;
}

std::optional<FormatReadiness> CardController::readiness(const CardFacts &facts)
{
    if (!facts.inventory)
        return std::nullopt;
    return FormatReadiness(*facts.inventory, facts.session ? facts.session->skippedShort() : ShortClipSkip{});
}

void CardController::leaveSelection(const QString &nextPath)
{
    m_left.removeIf([&](const Left &left) { return left.card.path == nextPath || refusal(left.card); });
    if (!m_session || m_session->card().url == nextPath || !isCardListed(m_session->card()))
        return;
    m_left.append(Left{CardRef::of(m_session->card()), m_session, m_cardInventory});
}

void CardController::returnTo(const CardRef &card, const CardFacts &facts)
{
    qCInfo(Log::app, "Selecting %s again, as it was shown, to act on it",
           qUtf8Printable(Log::redacted(card.path)));
    leaveSelection(card.path);
    m_deferredSelection.reset();
    (void)m_scans.next();
    setScanning(false);
    setSelectedCardID(card.path);
    setCardInventory(facts.inventory);
    setSession(facts.session);
}

ShortClipRule CardController::shortRule() const
{
    return ShortClipRule{m_settings.skipShortClips(), double(m_settings.shortClipSeconds())};
}

// Card arrival, selection and scanning

void CardController::cardInserted(const CardVolume &card, bool isNewMount)
{
    if (m_pendingFormattedMount == card.url) {
        m_pendingFormattedMount.reset();
        select(card, true);
        return;
    }
    if (!isNewMount) {
        qCInfo(Log::importPrompt, "Card already there at launch: %s (selected, no prompt)",
               qUtf8Printable(Log::redacted(card.url)));
        if (!isBusy() && !isFormatting())
            selectArrived(card);
        return;
    }
    AppWindows *windows = m_windows.get();
    const AppSettings &settings = m_settings;
    ImportPrompter &prompter = m_prompter;
    const bool active = windows && windows->isApplicationActive();
    const bool windowOpen = windows && windows->hasVisibleMainWindow();
    const bool frontmost = active && windowOpen;
    const bool panel = settings.importPromptStyle() == ImportPromptStyle::panel;
    qCInfo(Log::importPrompt,
           "Card inserted: %s, new mount %d, Orvel frontmost %d, app active %d, window open %d, askToImport %d, "
           "style %s, menu bar mode %d, paused %d, busy %d",
           qUtf8Printable(Log::redacted(card.url)), 1, int(frontmost), int(active), int(windowOpen),
           int(settings.askToImport()), panel ? "panel" : "notification", int(settings.keepRunningInMenuBar()),
           int(prompter.isPaused()), int(isBusy()));

    // The scan starts before anyone is asked.
    if (!isBusy() && !isFormatting())
        selectArrived(card);
    if (frontmost) {
        qCInfo(Log::importPrompt, "No prompt: %s", "Orvel is in front, the card is selected");
        return;
    }
    if (prompter.isPaused()) {
        qCInfo(Log::importPrompt, "No prompt: %s", "detection is paused");
        return;
    }
    if (settings.askToImport()) {
        prompter.cardMounted(card, false);
        return;
    }
    if (windowOpen && !isBusy() && !isFormatting() && !m_testHost)
        windows->showMainWindow(true);
}

void CardController::select(const CardVolume &card, bool keepFormatState)
{
    if (m_work.isClosed() || isBusy() || isFormatting())
        return;
    m_deferredSelection.reset();
    leaveSelection(card.url);
    setSelectedCardID(card.url);
    setSession(nullptr);
    setCardInventory(std::nullopt);
    if (!keepFormatState) {
        setFormatState({});
        m_pendingFormattedMount.reset();
    }
    setScanning(true);

    const quint64 generation = m_scans.next();
    const std::shared_ptr<Ledger> ledger = m_ledger;
    const DurationScanner::Cache cache = m_durationCache;
    const std::shared_ptr<DurationScanner> durations = m_durationScanner;
    const FileRules rules = m_settings.fileRules();
    // The end of the model asks its work to stop: a scan still reading durations then gives up.
    m_work.run(
        this,
        [card, ledger, cache, durations, rules, stop = m_work.stopToken()] {
            ScanResult result;
            const ClipScanner::Result scan = ClipScanner::scanReport(card.url, allCategories(), rules);
            LedgerRecovery::recoverEarlierRuns(*ledger);
            result.inventory = CardInventory::classify(scan.clips, card.volumeIdentity(), ledger->entriesByKey(),
                                                       CardInventory::diskFileSize);
            result.inventory.ignored = scan.ignored;
            result.inventory.unreadable = scan.unreadable;
            if (stop.stop_requested())
                return result;
            const QList<Clip> timed = result.inventory.newClips + result.inventory.missing;
            result.durations = durations->read(timed, card.volumeIdentity(), cache, stop);
            return result;
        },
        [this, card, generation](const ScanResult &result) { applyScan(card, generation, result); });
}

void CardController::applyScan(const CardVolume &card, quint64 generation, const ScanResult &result)
{
    // Durations are facts about files, whoever asked: they are kept even when the scan itself is stale.
    for (auto it = result.durations.fresh.cbegin(); it != result.durations.fresh.cend(); ++it)
        m_durationCache.insert(it.key(), it.value());
    // Only the newest scan of the card still selected counts: an older one may predate a change of the ledger.
    const bool current = m_scans.isCurrent(generation) && m_selectedCardID == card.url;
    if (current) {
        setScanning(false);
        setCardInventory(result.inventory);
        install(OffloadSession::create(card, result.inventory, result.durations.byPath));
        if (std::exchange(m_ledgerChangedMeanwhile, false))
            followLedger();
    }
    Q_EMIT scanFinished(card.url, current);
}

void CardController::install(const std::shared_ptr<OffloadSession> &session)
{
    const AppSettings &settings = m_settings;
    session->setIncludedCategories(settings.includedCategories());
    session->setShortRule(shortRule());
    session->setDateFilter(settings.dateFilter());
    session->setFileRules(settings.fileRules());
    Q_EMIT sessionCreated(session);
    setSession(session);
}

void CardController::refreshInventory(const std::shared_ptr<OffloadSession> &session)
{
    const std::shared_ptr<Ledger> ledger = m_ledger;
    const std::weak_ptr<OffloadSession> weak = session;
    m_work.run(
        this,
        [known = session->inventory(), ledger, identity = session->card().volumeIdentity()] {
            LedgerRecovery::recoverEarlierRuns(*ledger);
            return LedgerRecovery::reclassified(known, identity, *ledger);
        },
        [this, weak](const CardInventory &inventory) {
            if (m_session && m_session == weak.lock())
                setCardInventory(inventory);
            Q_EMIT inventoryRefreshed();
        });
}

// The ledger changed while a card waits to be offloaded (its history forgotten, an earlier run's copies recovered):
// the card's files are judged against it again, so that what the window shows to copy is what a start would copy.
// One judgement runs at a time. A change that comes while the card is scanned or judged may have come after that work
// read the ledger, so the card is judged once more when the work is in: the newest change always has the last word.
void CardController::followLedger()
{
    if (m_isScanning || m_judgingLedger) {
        m_ledgerChangedMeanwhile = true;
        return;
    }
    const std::shared_ptr<OffloadSession> session = m_session;
    if (m_work.isClosed() || !session || session->phase() != OffloadSession::Phase::ready)
        return;
    m_judgingLedger = true;
    const std::shared_ptr<const Ledger> ledger = m_ledger;
    const CardInventory known = session->inventory();
    m_work.run(
        this,
        [known, ledger, identity = session->card().volumeIdentity()] {
            return LedgerRecovery::reclassified(known, identity, *ledger);
        },
        [this, weak = std::weak_ptr<OffloadSession>(session), known](const CardInventory &now) {
            m_judgingLedger = false;
            const std::shared_ptr<OffloadSession> current = weak.lock();
            const bool waiting = current && current == m_session && current->phase() == OffloadSession::Phase::ready;
            // Classified meanwhile by someone else (the copies watch, the start), perhaps against an older ledger:
            // judged again from there rather than overwritten.
            const bool replaced = waiting && current->inventory() != known;
            if (waiting && !replaced && now != known) {
                current->setInventory(now);
                setCardInventory(now);
            }
            if (std::exchange(m_ledgerChangedMeanwhile, false) || replaced)
                followLedger();
        });
}

void CardController::followCopies()
{
    const std::shared_ptr<OffloadSession> &session = m_session;
    const bool waiting = session && !m_work.isClosed() && !session->cardRemoved()
                         && (session->phase() == OffloadSession::Phase::ready
                             || session->phase() == OffloadSession::Phase::finished)
                         && !m_isScanning && !m_isEjecting && !isFormatting();
    m_copies->follow(waiting ? m_cardInventory : std::nullopt,
                     session ? session->card().volumeIdentity() : QString());
}

// A copy went from the destination (or came back) outside Orvel: the card's readiness, and before a run what it
// offers to copy again, follow.
void CardController::copiesChanged(const CardInventory &now)
{
    if (!m_session || m_work.isClosed())
        return;
    if (m_session->phase() == OffloadSession::Phase::ready)
        m_session->setInventory(now);
    setCardInventory(now);
}

void CardController::finishSession()
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::finished)
        return;
    // A card that came while the outcome was held would have been selected then; it is now.
    const std::optional<CardVolume> deferred = std::exchange(m_deferredSelection, std::nullopt);
    if (deferred && isCardListed(*deferred) && *deferred != m_session->card()) {
        select(*deferred, false);
        return;
    }
    if (m_session->cardRemoved())
        clearSelection();
    else
        select(m_session->card(), false);
}

void CardController::clearSelection()
{
    setSession(nullptr);
    setScanning(false);
    setSelectedCardID(std::nullopt);
    (void)m_scans.next();
    const QList<CardVolume> cards = m_watcher.cards();
    if (!cards.isEmpty())
        select(cards.first(), false);
}

void CardController::selectArrived(const CardVolume &card)
{
    if (holdsOutcome()) {
        qCInfo(Log::importPrompt, "Not selected while a run's problems are on screen: %s",
               qUtf8Printable(Log::redacted(card.url)));
        m_deferredSelection = card;
        return;
    }
    select(card, false);
}

void CardController::cardRemoved(const CardVolume &card)
{
    m_left.removeIf([&](const Left &left) { return left.card.path == card.url; });
    if (card.url == m_formattingCardPath || card.url == m_pendingFormattedMount)
        return;
    m_prompter.cardRemoved(card);
    if (m_selectedCardID != card.url)
        return;
    if (!m_session || m_session->card().url != card.url) {
        clearSelection();
        return;
    }
    if (m_session->phase() != OffloadSession::Phase::ready) {
        // A running copy ends on its own (its reads fail); a finished summary stays until "Done".
        m_session->setCardRemoved(true);
        return;
    }
    clearSelection();
}

void CardController::showForImport(const CardVolume &card)
{
    // Offered when it arrived: the same volume, or nothing.
    if (const std::optional<QString> why = refusal(CardRef::of(card))) {
        m_windows.tell(*why);
        return;
    }
    if (!isBusy() && !isFormatting()) {
        const bool onScreen = m_selectedCardID == card.url && (m_session || m_isScanning);
        if (!onScreen)
            selectArrived(card);
    }
    if (AppWindows *windows = m_windows.get())
        windows->showMainWindow(true);
}

// Ejecting

void CardController::ejectCard(const CardVolume &card)
{
    if (m_isEjecting || m_work.isClosed())
        return;
    setEjecting(true);
    setEjectError(std::nullopt);
    const std::shared_ptr<const CardEjector> ejector = m_ejector;
    const QString mountPoint = card.url;
    m_work.run(this, [ejector, mountPoint] { return ejector->eject(mountPoint); },
                            [this, name = card.name](const Expected<void> &ejected) {
                                if (!ejected)
                                    setEjectError(QStringLiteral("Couldn’t eject ") + name + QStringLiteral(": ")
                                                  + ejected.error());
                                setEjecting(false);
                                Q_EMIT ejectFinished();
                            });
}

void CardController::eject(const CardRef &card)
{
    if (const std::optional<QString> why = refusal(card)) {
        m_windows.tell(*why);
        return;
    }
    ejectCard(*card.in(m_watcher.cards()));
}

// Formatting

std::optional<FormatReadiness> CardController::formatReadiness() const
{
    if (!m_cardInventory)
        return std::nullopt;
    return FormatReadiness(*m_cardInventory, m_session ? m_session->skippedShort() : ShortClipSkip{});
}

bool CardController::canFormatSelectedCard() const
{
    const std::optional<CardVolume> card = selectedCard();
    return card && canFormat(CardRef::of(*card));
}

bool CardController::canFormat(const CardRef &card) const
{
    const std::optional<CardFacts> facts = factsOf(card);
    if (refusal(card) || !facts)
        return false;
    const std::optional<FormatReadiness> ready = readiness(*facts);
    // Unreadable items may hold footage nobody has seen: a card with any is not erased.
    if (!ready || ready->fileCount == 0 || ready->notOffloaded + ready->missingCopies != 0
        || ready->unreadableItems != 0)
        return false;
    if (isBusy() || m_isEjecting || isFormatting() || (facts->selected && m_isScanning))
        return false;
    return !facts->session || !facts->session->cardRemoved();
}

void CardController::confirmFormat(const CardRef &card)
{
    if (const std::optional<QString> why = refusal(card)) {
        m_windows.tell(*why);
        return;
    }
    if (!canFormat(card))
        return;
    askAbout(card,
             {Confirmation::format, card.name, 0, readiness(*factsOf(card)),
              DurationFormatting::threshold(double(m_settings.shortClipSeconds()))},
             [self = QPointer<CardController>(this), card] {
                 if (self)
                     self->formatCard(card);
             });
}

void CardController::formatCard(const CardRef &offered)
{
    if (m_work.isClosed())
        return;
    if (const std::optional<QString> why = refusal(offered)) {
        m_windows.tell(*why);
        return;
    }
    if (!canFormat(offered)) {
        // Asked while every file had its copy; since then something changed on the card or at the destination.
        const std::optional<CardFacts> facts = factsOf(offered);
        // The sentence goes to the format status of the selected card, so only that card's refusal is told there.
        if (facts && facts->selected && facts->inventory && !isBusy() && !isFormatting()) {
            const QString identity = offered.volume().volumeIdentity();
            const QSet<QString> discarding = StillReadyCheck::discardedKeys(
                *facts->inventory, facts->session ? facts->session->skippedShort() : ShortClipSkip{}, identity);
            if (const std::optional<QString> why =
                    FormatReadiness::notReadyReason(*facts->inventory, identity, discarding, offered.name))
                setFormatState(FormatState::failedWith(*why));
        }
        return;
    }
    // Another card took the selection while the question was open: the window shows this card again, as the user
    // saw it when asked, while it is erased.
    if (const CardFacts facts = *factsOf(offered); !facts.selected)
        returnTo(offered, facts);
    const CardVolume card = offered.volume();
    setFormatState(FormatState::formattingCard(card.name));
    m_formattingCardPath = card.url;

    const std::shared_ptr<const Ledger> ledger = m_ledger;
    const std::optional<QString> destination = m_settings.destinationPath();
    const ShortClipSkip skip = m_session ? m_session->skippedShort() : ShortClipSkip{};
    const FileRules rules = m_settings.fileRules();
    const CardInventory inventory = *m_cardInventory;
    const std::shared_ptr<const CardFormatter> formatter = m_formatter;
    m_work.run(
        this,
        [card, ledger, destination, skip, rules, inventory, formatter] {
            // The last look at the card, after the formatter's own checks: a fresh scan against what the user saw.
            const StillReadyCheck stillReady =
                StillReadyCheck::atConfirmation(card, rules, ledger->entriesByKey(), inventory, skip);
            std::optional<QString> destinationVolume;
            if (destination) {
                const QStorageInfo volume(*destination);
                if (volume.isValid())
                    destinationVolume = volume.rootPath();
            }
            return formatter->format(card, destination, destinationVolume, stillReady);
        },
        [this, card](const FormatOutcome &outcome) { applyFormatOutcome(card, outcome); });
}

void CardController::historyForgotten(const CardRef &card)
{
    m_left.removeIf([&](const Left &left) { return left.card == card; });
    if (const std::optional<CardVolume> selected = selectedCard(); selected && card.names(*selected)
        && isCardListed(*selected))
        select(*selected, false);
}

void CardController::applyFormatOutcome(const CardVolume &card, const FormatOutcome &outcome)
{
    m_formattingCardPath.reset();
    if (outcome.kind != FormatOutcome::formatted) {
        setFormatState(FormatState::failedWith(outcome.text));
        m_prompter.offloadEnded();
        Q_EMIT formatFinished();
        return;
    }
    setFormatState(FormatState::formattedCard(outcome.name));
    m_prompter.offloadEnded();
    setCardInventory(CardInventory{});
    const QString path = outcome.mountPoint.value_or(card.url);
    if (m_settings.ejectAfterOffload()) {
        ejectCard(CardVolume{path, outcome.name, std::nullopt});
        Q_EMIT formatFinished();
        return;
    }
    bool found = false;
    for (const CardVolume &listed : m_watcher.cards()) {
        if (listed.url == path) {
            select(listed, true);
            found = true;
            break;
        }
    }
    if (!found)
        m_pendingFormattedMount = path;
    Q_EMIT formatFinished();
}

// Published state

void CardController::setSession(std::shared_ptr<OffloadSession> session)
{
    const bool replaced = session.get() != m_session.get();
    m_session = std::move(session);
    m_sessionLink = std::make_unique<QObject>();
    if (m_session) {
        OffloadSession *s = m_session.get();
        QObject *link = m_sessionLink.get();
        // Not the progress: it changes after every chunk copied, and what shows it follows it through a coalescer.
        for (auto signal :
             {&OffloadSession::phaseChanged, &OffloadSession::newClipsChanged, &OffloadSession::projectInputChanged,
              &OffloadSession::cameraIDChanged, &OffloadSession::summaryChanged,
              &OffloadSession::cardRemovedChanged, &OffloadSession::missingCopyCountChanged,
              &OffloadSession::skippedShortChanged, &OffloadSession::outsideDatesCountChanged,
              &OffloadSession::reoffloadModeChanged, &OffloadSession::reoffloadingIDsChanged,
              &OffloadSession::includedCategoriesChanged})
            connect(s, signal, link, [this] { Q_EMIT sessionStateChanged(); });
        // Installing a session primes its project before this point, so only the user's own edits arrive here.
        connect(s, &OffloadSession::projectInputChanged, link,
                [this, s] { Q_EMIT projectTyped(s->projectInput()); });
    }
    if (replaced) {
        if (AppWindows *windows = m_windows.get()) {
            windows->cancelThumbnails();
            windows->closePreview();
        }
    }
    Q_EMIT sessionChanged();
}
