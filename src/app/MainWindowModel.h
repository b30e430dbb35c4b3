#pragma once

#include "app/cards/FormatState.h"
#include "engine/FormatReadiness.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QObject>

#include <optional>

// What the main window's frame and its card stage read of the application and ask of it. The window never decides
// anything itself: it shows these values and passes the user's requests on. Each kind of fact has its own signal,
// emitted when that fact's value changed, so a view follows only what it shows. The history count is read when the
// card's menu opens and has none. Main thread only.
class MainWindowModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The selected card's offload session, as far as the card stage shows it.
    struct SessionFacts
    {
        qint64 newFiles = 0;             // files an offload would copy now
        std::optional<qint64> copied;    // files the finished offload copied; absent before it finished
        qint64 ignoredItems = 0;         // items the scan set aside
        qint64 reoffloading = 0;         // of the files to copy, those with a verified copy copied again by request

        friend bool operator==(const SessionFacts &, const SessionFacts &) = default;
    };

    // The mounted cards and drives, in the watcher's order.
    virtual QList<CardVolume> cards() const = 0;
    virtual std::optional<CardVolume> selectedCard() const = 0;
    virtual std::optional<QString> selectedCardID() const = 0;
    // The card is still connected as the same volume: what its actions were offered for, selected or not.
    virtual bool isConnected(const CardRef &card) const = 0;
    // The card came while the user worked with another one and has not been looked at (selected) since.
    virtual bool isUnseen(const CardVolume &card) const = 0;
    // The card of the offload session on screen, if any.
    virtual std::optional<CardVolume> sessionCard() const = 0;
    virtual bool isScanning() const = 0;
    virtual std::optional<SessionFacts> session() const = 0;
    // An offload runs.
    virtual bool isBusy() const = 0;
    virtual bool hasDestination() const = 0;
    virtual bool showingRecent() const = 0;

    virtual FormatState formatState() const = 0;
    // Why the card was last not erased, selected or not, while that stays with it: its own refusal, never another
    // card's.
    virtual std::optional<QString> refusal(const CardVolume &card) const = 0;
    // An erase left the card read-only (another program held it when it was to be mounted writable again): its row
    // says so, and offers to make it writable.
    virtual bool isLeftReadOnly(const CardVolume &) const { return false; }
    virtual std::optional<FormatReadiness> formatReadiness() const = 0;
    virtual bool canFormatSelectedCard() const = 0;
    virtual qsizetype selectedCardHistoryCount() const = 0;
    // The record of earlier offloads was found damaged as Orvel started: what was kept of it and where the damaged
    // file is, for the user to read before offloading. Fixed for the run; none when the record was read whole.
    virtual std::optional<QString> ledgerDamage() const = 0;
    // The last thing that happened on its own where no card's row can say it; empty while there is none.
    virtual QString statusLine() const { return {}; }
    // An eject runs, of whichever card (one at a time).
    virtual bool isEjecting() const = 0;
    // The card is being ejected now, selected or not.
    virtual bool isEjecting(const CardVolume &card) const = 0;
    // Why the card's last eject failed, selected or not, until it is asked to eject again or leaves.
    virtual std::optional<QString> ejectFailure(const CardVolume &card) const = 0;
    // The card's capacity as last read; absent until a read has answered, or when it cannot be read. Never touches
    // the file system on the caller's thread.
    virtual std::optional<qint64> capacity(const CardVolume &card) const = 0;

    // Selects the card, scanning it again when it already is the selected one.
    virtual void select(const CardVolume &card) = 0;
    // The card actions, each bound to the card it was offered for, whichever card is selected now: when that card has
    // left, nothing is done, to it or to any other card, and the user is told why.
    virtual void confirmFormat(const CardRef &card) = 0;
    virtual void confirmForgetHistory(const CardRef &card) = 0;
    virtual void eject(const CardRef &card) = 0;
    // Stops the erase of the card while it still compares files with their copies; the card is not erased.
    virtual void stopFormatCheck(const CardRef &card) = 0;
    // Mounts the card an erase left read-only writable again.
    virtual void makeWritable(const CardRef &) {}
    // The card's actions menu closed because the card left: the user is told that nothing was done to it.
    virtual void menuWithdrawn(const CardRef &card) = 0;
    virtual void setShowingRecent(bool showing) = 0;

Q_SIGNALS:
    // The mounted cards changed, and with them which card is still connected.
    void cardsChanged();
    // A listed card is mounted at another path now, the same card (an erase gave it back where another card of its
    // label had left room): told before the cards or the selection show it there, so that whatever is kept of the
    // card by its path follows it.
    void cardMoved(const CardVolume &from, const CardVolume &to);
    // A card became unseen, or was seen or left.
    void unseenChanged();
    // A card's capacity became known, or another one was read.
    void capacitiesChanged();
    // The selected card, or the card of the session on screen.
    void selectionChanged();
    void scanningChanged();
    // The session's counts, or whether there is a session.
    void sessionChanged();
    void busyChanged();
    void hasDestinationChanged();
    void showingRecentChanged();
    // The format state or the selected card's readiness for formatting.
    void formatChanged();
    // A card was refused an erase, or its refusal went.
    void refusalsChanged();
    void canFormatChanged();
    // An eject began or ended, or why a card's eject failed changed.
    void ejectChanged();
    // Something else happened on its own (statusLine()).
    void statusLineChanged();
};
