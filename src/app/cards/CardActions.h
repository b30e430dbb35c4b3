#pragma once

#include "app/AppWindows.h"
#include "app/cards/CardEjector.h"
#include "app/cards/CardErase.h"
#include "app/cards/CardFacts.h"
#include "app/cards/CardRescan.h"
#include "app/cards/FormatCheckRun.h"
#include "app/cards/FormatState.h"
#include "app/cards/HeldCardRecord.h"
#include "engine/SampleRead.h"
#include "engine/CardFormatter.h"
#include "engine/FormatReadiness.h"
#include "platform/SetAndSignal.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppSettings;
class CardController;
class CardScanner;
class LeftCards;
class CardQuestions;
class ImportPrompter;
class Ledger;
class ModelWork;
class StatusLine;
class VolumeWatcher;

// What the user does to a card itself: ejecting it and erasing it, each bound to the card it was offered for, and the
// state of each as the window shows it. A card is erased only when every file it holds has a verified copy, judged on
// what the window showed of it and checked once more against the card just before the erase. A main-thread part of
// the application model; ejecting and erasing run in the model's background work.
class CardActions : public QObject
{
    Q_OBJECT

public:
    // What the actions work with; all of it outlives them.
    struct Parts
    {
        AppSettings &settings;           // the destination, the file rules, whether to eject after an erase
        std::shared_ptr<Ledger> ledger;  // read, and told of the copies the last re-check found wanting
        ImportPrompter &prompter;        // holds its prompts while a card is erased
        const WindowsLink &windows;      // told why an action the user asked for was not done
        StatusLine &status;              // told what happened to a card on its own, where it has no row to say it
        ModelWork &work;                 // ejecting and erasing run there
        CardController &cards;           // the card, its session and the selection
        VolumeWatcher &watcher;          // keeps the row of a card being erased
        CardScanner &scanner;            // scans a card again after its erase was refused
        const LeftCards &left;           // the sessions of the cards the selection left, as they change
        CardQuestions &questions;        // asks before erasing
        std::shared_ptr<const CardFormatter> formatter;
        std::shared_ptr<const CardEjector> ejector;
        // Where the card held for an erase is recorded until it is given back, and where the record finds it mounted.
        QString heldCardRecord = HeldCardRecord::defaultPath();
        MountTable::Reader mountTable = MountTable::current;
        // How the last re-check reads the blocks it compares, and when it tells how far it is.
        SampleRead::Reader sample = SampleRead::of;
        FormatCheckRun::Timing checkTiming = {};
    };

    explicit CardActions(Parts parts, QObject *parent = nullptr);

    // An eject runs, of whichever card: one at a time.
    bool isEjecting() const { return m_ejecting.has_value(); }
    // The card being ejected now, selected or not.
    bool isEjecting(const CardVolume &card) const { return m_ejecting && m_ejecting->names(card); }
    // Why the last eject of `card` failed ("Couldn’t eject CARD: …"), selected or not, until the card is asked to
    // eject again or leaves.
    std::optional<QString> ejectFailure(const CardVolume &card) const;
    // The selected card's: its erase under way or just done, else why it was last not erased, which stays with that
    // card (selected again later, too) until the user asks to erase it, offloads it again or forgets its history, or
    // it leaves.
    FormatState formatState() const { return m_formatState; }
    // Why `card` was last not erased, selected or not, while that stays with it (see formatState()); none for a card
    // that was erased, never refused, or whose refusal was answered.
    std::optional<QString> refusal(const CardVolume &card) const;

    void ejectCard(const CardVolume &card);
    // The user's eject of the card it was offered for, while it is connected.
    void eject(const CardRef &card);

    // The selected card's readiness to be erased, as its format status shows it; none without a session or once the
    // card was pulled.
    std::optional<FormatReadiness> formatReadiness() const;
    bool canFormatSelectedCard() const;
    // The card may be erased now, judged on what the window showed of it: the selected card, or a card the selection
    // has left since its actions were offered while it stayed connected.
    bool canFormat(const CardRef &card) const;
    // The format question about `card`; erases it when confirmed, taking the selection back to it if another card
    // took it meanwhile.
    void confirmFormat(const CardRef &card);
    void formatCard(const CardRef &card);
    // Stops the erase of `card` until the format is asked (while its card is held and checked, while its copies are
    // looked at again, while another program holding the card is asked to let go): nothing is erased, the card is
    // given back as the user had it, and the erase ends saying so. Does nothing otherwise, nor for any other card.
    void stopFormatCheck(const CardRef &card);
    // The card's history was forgotten: why it was last not erased spoke of copies no longer recorded, and goes.
    void historyForgotten(const CardRef &card);

Q_SIGNALS:
    void isEjectingChanged();
    // A card's eject failed, or why it failed went.
    void ejectFailuresChanged();
    void formatStateChanged();
    // An erase is over, and the card it held was not given back as the user had it.
    void cardLeftHeld(const CardRef &card, HeldCardRecord::Left left);
    // A card was refused an erase, or its refusal went.
    void refusalsChanged();
    // Background results reaching the main thread, for whoever waits on them.
    void ejectFinished();
    void formatFinished();

private:
    // The format question open about a card holds the facts the card has now, as its row does: asked again with them
    // while the card may still be erased, else closed with the sentence that says what changed.
    void followQuestion();
    bool canFormat(const CardRef &card, const CardFacts &facts) const;
    // `left`: where the card the erase held is now.
    void applyFormatOutcome(const CardRef &offered, const FormatOutcome &outcome, HeldCardRecord::Left left);
    // The card is not erased, and `text` says why, on that card; `outcome`: the erase ran and came to that.
    void refuse(const CardRef &card, const QString &text, bool outcome = false);
    void dropRefusal(const CardRef &card);
    // What formatState() shows now, for the card selected now.
    void showFormatState();

    void setEjecting(const std::optional<CardRef> &card)
    {
        setAndSignal(*this, m_ejecting, card, &CardActions::isEjectingChanged);
    }
    // Why `card`'s eject failed, or none.
    void setEjectFailure(const CardRef &card, const std::optional<QString> &text);
    void setErase(const FormatState &state)
    {
        m_shown = state;
        showFormatState();
    }

    AppSettings &m_settings;
    ImportPrompter &m_prompter;
    const WindowsLink &m_windows;
    StatusLine &m_status;
    ModelWork &m_work;
    CardController &m_cards;
    CardQuestions &m_questions;
    const std::shared_ptr<const CardEjector> m_ejector;
    const CardErase::Parts m_eraseParts;
    CardRescan m_rescan;
    // The erase under way, from its start until its outcome or its stop (it lives on until its card is let go).
    QPointer<CardErase> m_erase;

    std::optional<CardRef> m_ejecting; // the card whose eject runs
    // The selected card's erase: under way, or just done; failed only for a card pulled meanwhile, whose row no longer
    // carries a refusal.
    FormatState m_shown;
    struct Refusal
    {
        CardRef card;
        QString text;
        bool outcome = false; // what an erase came to, not a refusal before one
        friend bool operator==(const Refusal &, const Refusal &) = default;
    };
    QList<Refusal> m_refusals; // why each card was last not erased, one per card
    QList<Refusal> m_toldRefusals; // as refusalsChanged() last told them
    QList<Refusal> m_ejectFailures; // why each card's last eject failed, one per card
    FormatState m_formatState; // what formatState() tells
};
