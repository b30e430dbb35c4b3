/*
 * Words the notices about the record of earlier offloads, runs the question that comes before a
 * card's history is forgotten, and passes changes on to the ledger and the support card's store. A
 * request goes through ask(), which checks the card and puts the question; the history is
 * forgotten in the question's callback, once the user has confirmed. While the question is open,
 * followQuestion() listens to the cards and goes through ask() again when the card's readiness to
 * format has changed. A single entry is forgotten without a question.
 */
#include "app/history/HistoryController.h"

#include "app/AppWindows.h"
#include "app/ModelWork.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/cards/CardQuestions.h"
#include "app/cards/LeftCards.h"
#include "app/support/SupportPromptStore.h"
#include "engine/FormatReadiness.h"
#include "engine/StillReadyCheck.h"

#include <QPointer>
#include <QStringList>

HistoryController::HistoryController(Parts parts, QObject *parent)
    : QObject(parent), m_ledger(parts.ledger), m_supportPrompt(parts.supportPrompt), m_windows(parts.windows),
      m_work(parts.work), m_cards(parts.cards), m_questions(parts.questions), m_actions(parts.actions), m_isBusy(std::move(parts.isBusy))
{
    // followQuestion() takes nothing from the signal and reads the state afresh, so one slot
    // serves them all, and several signals for one change do no harm.
    for (auto signal : {&CardController::sessionStateChanged, &CardController::sessionChanged,
                        &CardController::isScanningChanged})
        connect(&m_cards, signal, this, &HistoryController::followQuestion);
    // The open question may be about a card that is no longer selected, so the sessions of those
    // cards are followed too.
    connect(&parts.left, &LeftCards::leftCardChanged, this, &HistoryController::followQuestion);
}

void HistoryController::setShowingRecent(bool showing)
{
    if (showing == m_showingRecent)
        return;
    m_showingRecent = showing;
    Q_EMIT showingRecentChanged();
}

qsizetype HistoryController::selectedCardHistoryCount() const
{
    // Without a selected card the count is 0. It counts ledger entries, while the question in
    // ask() counts files, so the two can differ for one card.
    const std::optional<CardVolume> card = m_cards.selectedCard();
    return card ? m_ledger.entryCount(card->volumeIdentity()) : 0;
}

namespace {

QString copies(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" copy") : QStringLiteral(" copies"));
}

// A read the disk failed, asked again, is no damage to the record itself: what to check is that disk.
QString unreadNotice(const LedgerFile::Damage &damage)
{
    QString notice = QStringLiteral("The disk holding Orvel’s data failed to read its record of earlier offloads, "
                                    "even when asked again: ");
    // With nothing kept, any file offloaded before may look new; otherwise just those recorded
    // after the kept part, so the two cases are worded apart.
    if (damage.kept == 0) {
        notice += QStringLiteral("none of the copies it recorded could be read, so files offloaded before may show as "
                                 "new.");
    } else {
        notice += QStringLiteral("Orvel kept the ") + copies(damage.kept)
            + QStringLiteral(" recorded before the part it couldn’t read, and files offloaded after those may show as "
                             "new.");
    }
    notice += QStringLiteral(" Check that disk and its connection.");
    // `filePath` is where the record lies now: its old place when it couldn't be set aside, else
    // the place it was moved to. In the first case new copies aren't saved, which the user must
    // learn before relying on them.
    if (damage.saveBlocked) {
        notice += QStringLiteral(" The record couldn’t be set aside and stays at ") + damage.filePath
            + QStringLiteral(": Orvel won’t overwrite it, so copies made now are forgotten when Orvel quits.");
    } else {
        notice += QStringLiteral(" The record was kept as ") + damage.filePath
            + QStringLiteral(", and Orvel reads it again each time it starts until it reads to its end.");
    }
    return notice;
}

// Told apart from a failed read: here the content itself is bad, so the text neither asks to check
// the disk nor promises another reading.
QString damagedNotice(const LedgerFile::Damage &damage)
{
    QString notice = QStringLiteral("Orvel’s record of earlier offloads was damaged: ");
    if (damage.kept == 0) {
        notice += QStringLiteral("none of the copies it recorded could be kept, so files offloaded before may show as "
                                 "new.");
    } else {
        notice += QStringLiteral("it kept the ") + copies(damage.kept)
            + QStringLiteral(" recorded before the damage, and files offloaded after those may show as new.");
    }
    if (damage.saveBlocked) {
        notice += QStringLiteral(" The damaged file couldn’t be set aside and stays at ") + damage.filePath
            + QStringLiteral(": Orvel won’t overwrite it, so copies made now are forgotten when Orvel quits.");
    } else {
        notice += QStringLiteral(" The damaged file was kept as ") + damage.filePath + u'.';
    }
    return notice;
}

} // namespace

std::optional<QString> HistoryController::damageNotice() const
{
    // The three parts are independent and can appear together: copies taken back, records set
    // aside that proved damaged, and the trouble met with the current record. They are joined into
    // one text in that order.
    QStringList notice;
    if (const qsizetype back = m_ledger.takenBack().copies; back > 0) {
        notice << QStringLiteral("Orvel read to its end the record of earlier offloads it had set aside when the disk "
                                 "failed a read, and took back the ")
                + copies(back) + QStringLiteral(" recorded there that were missing.");
    }
    // Read to its end, a record set aside can still turn out damaged: what it recorded after the damage is gone.
    for (const QString &kept : m_ledger.takenBack().keptAsDamaged) {
        notice << QStringLiteral("Part of a record of earlier offloads set aside when the disk failed a read was "
                                 "damaged: the copies recorded after the damage couldn’t be taken back, and files "
                                 "offloaded with them may show as new. That record was kept as ")
                + kept + u'.';
    }
    if (const std::optional<LedgerFile::Damage> &damage = m_ledger.damage())
        notice << (damage->readFailed ? unreadNotice(*damage) : damagedNotice(*damage));
    if (notice.isEmpty())
        return std::nullopt;
    return notice.join(u' ');
}

void HistoryController::confirmForgetHistory(const CardRef &card)
{
    // An empty text marks the question as asked for the first time.
    ask(card, QString());
}

void HistoryController::ask(const CardRef &card, const QString &changed)
{
    // A refused card is explained to the user, while a running offload or format ends the request
    // silently.
    if (const std::optional<QString> why = m_cards.refusal(card)) {
        m_windows.tell(*why);
        return;
    }
    if (isBusy() || m_cards.isFormatting())
        return;
    // Copied into the callback below, which runs after this method has returned.
    const QString identity = card.volume().volumeIdentity();
    // The card's files, as the user counts them: a file copied twice is still one file.
    const qsizetype count = m_ledger.fileCount(identity);
    if (count == 0)
        return;
    // Forgetting takes away a readiness to format that the card has now; of one that has none it says nothing.
    const bool readyToFormat = m_actions.canFormat(card);
    // The question may stay open for long, so the callback checks again: the controller may be
    // gone, an offload may have started, or the work may be closed at a quit. The ledger forgets
    // first, because the card is scanned again afterwards and its files must then be judged
    // without the old entries.
    m_questions.askAbout(card,
                         {Confirmation::forgetHistory, card.name, count, std::nullopt, {}, readyToFormat, changed},
                         [self = QPointer<HistoryController>(this), card, identity] {
                             if (!self || self->isBusy() || self->m_work.isClosed())
                                 return;
                             self->m_ledger.forget(identity);
                             self->m_actions.historyForgotten(card);
                             self->m_cards.historyForgotten(card);
                         });
}

// Compares the readiness stored in the open question with the one the card has now, and asks again
// when they differ.
void HistoryController::followQuestion()
{
    const std::optional<CardQuestions::Open> open = m_questions.open();
    // A card that left closes its question by itself.
    if (!open || open->confirmation.kind != Confirmation::forgetHistory || m_cards.refusal(open->card))
        return;
    const std::optional<CardFacts> facts = m_cards.factsOf(open->card);
    // Being scanned again, its facts come with its new session; while an offload, an eject or an erase runs, what the
    // card may be is theirs to say.
    if (!facts || !facts->session || isBusy() || m_actions.isEjecting() || m_cards.isFormatting())
        return;
    const bool readyToFormat = m_actions.canFormat(open->card);
    // Unchanged facts leave the question alone. Without this, every signal from the cards would
    // withdraw it and ask again under the user's hands.
    if (readyToFormat == open->confirmation.readyToFormat)
        return;
    // Asked again, the question says what changed, as the format question's closing sentence does.
    const QString name = open->card.name;
    QString changed = QStringLiteral("%1 is ready to format now.").arg(name);
    if (!readyToFormat) {
        const CardInventory inventory = facts->session->inventory();
        const QString identity = open->card.volume().volumeIdentity();
        // The reason is worked out from the session's present inventory; when none is found, a
        // general sentence takes its place.
        changed = FormatReadiness::noLongerReadyReason(
                      inventory, identity,
                      StillReadyCheck::discardedKeys(inventory, facts->session->skippedShort(), identity), name)
                      .value_or(QStringLiteral("%1 isn’t ready to format any more.").arg(name));
    }
    // The old question goes before the new one is put. ask() makes its own checks again and may
    // end without asking, for example when the ledger holds no files of the card any more; then no
    // question takes its place. `open` is a local copy, so its card can still be used here.
    m_questions.withdraw(std::nullopt);
    ask(open->card, changed);
}

void HistoryController::forgetLedgerEntry(const LedgerEntry &entry)
{
    m_ledger.forget(entry);
    const std::optional<CardVolume> card = m_cards.selectedCard();
    // The ledger has already dropped the entry, so selecting the card again judges its files
    // without it. The separator is part of the prefix so that a card "A1" doesn't match a key that
    // starts with "A12|". Entries of other cards change nothing on screen and cause no new scan.
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    // The card's files are judged again against what the ledger now holds, unless an offload is copying them.
    if (card && session && session->phase() != OffloadSession::Phase::running
        && entry.sourceKey.startsWith(card->volumeIdentity() + u'|') && m_cards.isCardListed(*card))
        m_cards.select(*card, false);
}

void HistoryController::countOffload(bool clean)
{
    SupportPromptStore &support = m_supportPrompt;
    SupportPromptState state = support.state();
    // An offload that wasn't clean leaves the count as it is.
    if (clean)
        ++state.successfulOffloads;
    support.setState(state);
    support.save();
}

void HistoryController::hideSupportCard()
{
    m_supportPrompt.setShowing(false);
}
