#pragma once

#include "app/AppWindows.h"
#include "scanning/CardRef.h"

#include <QObject>

#include <functional>
#include <optional>

class CardController;
class StatusLine;
class VolumeWatcher;

// The questions asked about a card before something that cannot be undone (erasing it, forgetting its history), and
// the card's actions menu: each stays with the card it was asked about, whichever card is selected meanwhile, and
// closes by itself, with one sentence on the status line saying what was not done, when that card leaves or its facts
// change: what happened on its own never comes as a dialog that blocks the window. Main thread only.
class CardQuestions : public QObject
{
    Q_OBJECT

public:
    // What the questions work with; all of it outlives them.
    struct Parts
    {
        const CardController &cards; // whether a card is still connected, and the sentence when it is not
        VolumeWatcher &watcher;      // the cards coming and going
        const WindowsLink &windows;  // asked to confirm, told why what the user asked for was not done
        StatusLine &status;          // says what a question closed by itself did not do
    };

    explicit CardQuestions(Parts parts, QObject *parent = nullptr);

    // Asks `confirmation` about `card`; `confirmed` runs only when the user confirms while the card is still
    // connected. The question stays open while the selection moves to other cards, and closes by itself, with one
    // sentence on the status line saying what was not done, when its card leaves.
    void askAbout(const CardRef &card, const Confirmation &confirmation, std::function<void()> confirmed);
    // The actions menu of `card` closed because the card left: the user is told that nothing was done to it.
    void menuWithdrawn(const CardRef &card);

    // The question open now, and the card it is about.
    struct Open
    {
        CardRef card;
        Confirmation confirmation;
    };
    std::optional<Open> open() const;
    // Closes the open question, whose facts no longer hold, as cancelled: with `sentence` on the status line, or
    // silently when it is asked again at once with the facts as they are now.
    void withdraw(const std::optional<QString> &sentence);

Q_SIGNALS:
    // A question was asked, answered or closed: whoever keeps the asked card's facts up to date follows it.
    void openChanged();

private:
    // Closes the open question once its card has left, and says what was not done.
    void followQuestion();

    const CardController &m_cards;
    const WindowsLink &m_windows;
    StatusLine &m_status;

    // The question open about a card, if any.
    struct Question
    {
        quint64 id = 0;
        CardRef card;
        Confirmation confirmation;
    };
    // The question that stays open from now on, if any.
    void setQuestion(std::optional<Question> question);

    std::optional<Question> m_question;
    quint64 m_questions = 0;
};
