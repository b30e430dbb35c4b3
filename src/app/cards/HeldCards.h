#pragma once

#include "app/cards/CardGiveBack.h"
#include "app/cards/HeldCardRecord.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <stop_token>
#include <optional>

class CardController;
class ModelWork;
class StatusLine;
class VolumeWatcher;

// The cards an erase held and did not give back as the user had it, never left without a word: a card left read-only
// says so on its row, and why, until the user makes it writable again (offered on its row once the other program lets
// go) or it leaves; a card left unmounted has no row, and the status line says it. At the start the record an earlier
// run left (it was killed while it held a card) is followed: that card is given back, or its row or the status line
// says why it can't be; a card whose format was asked before the kill is found by its device under its new file system,
// mounted, and the status line says it was formatted. Main thread only; the giving back runs in the model's background
// work.
class HeldCards : public QObject
{
    Q_OBJECT

public:
    // Blocking; `stop` (a quit) ends its asking of a card another program still uses.
    using GiveBack = std::function<CardGiveBack::Result(const HeldCardRecord &record, std::stop_token stop)>;

    // What it works with; all of it outlives it.
    struct Parts
    {
        ModelWork &work;
        const CardController &cards; // whether a card is still connected
        VolumeWatcher &watcher;      // the cards coming and going
        StatusLine &status;          // says what became of a card that has no row
        QString recordPath;          // the record of the card held for an erase
        GiveBack giveBack;           // mounts a card writable again; blocking
    };

    explicit HeldCards(Parts parts, QObject *parent = nullptr);

    // Follows the record an earlier run left, if any.
    void start();
    // An erase is over and left `card` so.
    void leftHeld(const CardRef &card, HeldCardRecord::Left left);

    // Why the card is read-only, while that stays with it.
    std::optional<QString> sentence(const CardVolume &card) const;
    // The card was left read-only by an erase: the user may make it writable again.
    bool isLeftReadOnly(const CardVolume &card) const { return sentence(card).has_value(); }
    // Unmounts the read-only card and mounts it again writable; says on its row why when it can't.
    void makeWritable(const CardRef &card);

Q_SIGNALS:
    // A card's sentence came or went.
    void sentencesChanged();
    // Background results reaching the main thread, for whoever waits on them.
    void givenBack();

private:
    struct Left
    {
        QString uuid;       // the card's file system, when it has a UUID
        QString mountPoint; // else where it is mounted read-only
        QString sentence;
    };
    static bool names(const Left &left, const CardVolume &card);
    void answered(const QString &name, const CardGiveBack::Result &result);
    void say(const QString &uuid, const QString &mountPoint, const QString &sentence);
    void drop(const CardVolume &card);
    void followCards();

    ModelWork &m_work;
    const CardController &m_cards;
    VolumeWatcher &m_watcher;
    StatusLine &m_status;
    const QString m_recordPath;
    const GiveBack m_giveBack;
    QList<Left> m_left;
};
