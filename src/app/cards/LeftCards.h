#pragma once

#include "engine/OffloadSession.h"
#include "scanning/CardRef.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class VolumeWatcher;

// The cards the selection left while they stayed connected, each with the session it had on screen then: a question
// or menu about such a card still acts on what the user saw, without scanning it again. A card is dropped when it
// leaves, when it is selected again, or when its history is forgotten. Main thread only.
class LeftCards : public QObject
{
    Q_OBJECT

public:
    explicit LeftCards(const VolumeWatcher &watcher, QObject *parent = nullptr);

    // The session kept for `card`, if the selection left it while it stayed connected.
    std::shared_ptr<OffloadSession> sessionOf(const CardRef &card) const;
    // The selection leaves `session` for the card at `nextPath`: kept while its card stays connected. The next card
    // and the cards gone meanwhile are dropped.
    void leave(const std::shared_ptr<OffloadSession> &session, const QString &nextPath);
    // The card at `path` left.
    void drop(const QString &path);
    // What the window knows of the card is judged again.
    void forget(const CardRef &card);

Q_SIGNALS:
    // What a card the selection left holds, as kept for a question or menu about it, was judged again.
    void leftCardChanged();

private:
    struct Left
    {
        CardRef card;
        std::shared_ptr<OffloadSession> session;
        std::shared_ptr<QObject> link; // the session's changes reach the signal through it while it is kept
    };

    const VolumeWatcher &m_watcher;
    QList<Left> m_left;
};
