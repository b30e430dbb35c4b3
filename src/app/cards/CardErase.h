#pragma once

#include "app/cards/FormatCheckRun.h"
#include "app/cards/FormatState.h"
#include "app/cards/HeldCardRecord.h"
#include "engine/CardFormatter.h"
#include "engine/FormatOutcome.h"
#include "engine/OffloadSession.h"
#include "engine/SampleRead.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"
#include "scanning/FileRules.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CardController;
class Ledger;
class ModelWork;
class VolumeWatcher;

// One erase of one card, from the card the user confirmed to its outcome: it holds the card (its row stays through
// the unmounting and mounting again), keeps the record of the held card outside the ledger until the card is given
// back, runs the last re-check and the look again at the copies in the model's background work, lets the user stop
// it until the format is asked, notes in the ledger what the check found, and ends with one outcome. The card's facts
// are read once, as it starts, and everything after works with them. A main-thread object.
class CardErase : public QObject
{
    Q_OBJECT

public:
    // What every erase works with; all of it outlives the erase.
    struct Parts
    {
        std::shared_ptr<Ledger> ledger; // read, and told of the copies the last re-check found wanting
        ModelWork &work;                // the erase runs there
        CardController &cards;          // keeps the card selected through the erase
        VolumeWatcher &watcher;         // keeps the card's row through the erase, until the card is let go
        std::shared_ptr<const CardFormatter> formatter;
        // Where the held card is kept while Orvel holds it.
        QString recordPath;
        // Where the card is mounted, as the record of the held card reads it.
        MountTable::Reader mountTable = MountTable::current;
        // How the last re-check reads the blocks it compares, and when it tells how far it is.
        SampleRead::Reader sample = SampleRead::of;
        FormatCheckRun::Timing checkTiming = {};
    };

    // The card as the window showed it when the user confirmed, with what the erase compares it with.
    struct Card
    {
        CardRef offered;
        std::shared_ptr<OffloadSession> session; // the card's session on screen: what the user saw of it
        std::optional<QString> destination;
        FileRules rules;
    };

    // What the erase came to: the formatter's outcome, and what became of the card it held.
    struct End
    {
        FormatOutcome outcome;
        HeldCardRecord::Left left = HeldCardRecord::Left::givenBack;
        // The card as it is listed once let go, wherever UDisks2 mounted it again; none when it is gone or erased.
        std::optional<CardVolume> back;
    };

    // Holds the card and starts the erase.
    CardErase(const Parts &parts, const Card &card, QObject *parent = nullptr);
    ~CardErase() override;

    const CardRef &card() const { return m_offered; }
    // How far it is: formatting, comparing files, or waiting for a busy card.
    FormatState state() const { return m_state; }

    // The user's stop, until the format is asked (while the card is held and checked, while its copies are looked at
    // again, while a busy card is asked to let go): true when the card will not be erased. The check and the look
    // again answer at once, whatever read is under way; the card is given back as the user had it, and ended() says
    // what came of it.
    bool stop();

Q_SIGNALS:
    void stateChanged();
    // The erase ended, unless the user stopped its check first; the card is no longer held.
    void ended(const CardErase::End &end);
    // The erase is over, stopped or not, and the card it held was not given back as the user had it.
    void cardLeftHeld(HeldCardRecord::Left left);

private:
    void setState(const FormatState &state);
    void answered(End end);

    ModelWork &m_work;
    CardController &m_cards;
    VolumeWatcher &m_watcher;
    const CardRef m_offered;
    const CardVolume m_volume;
    std::shared_ptr<FormatCheckRun> m_check;
    bool m_over = false; // ended, as its owner heard
    FormatState m_state;
};
