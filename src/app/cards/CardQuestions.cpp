/*
 * Records at most one open question about a card and closes it when the user answers, the card
 * leaves or its facts change. askAbout stores the question and gives the window a callback for the
 * answer, while followQuestion and withdraw close it early and take its dialog back. Opening and
 * closing both go through setQuestion, so openChanged follows each change of the record.
 */
#include "app/cards/CardQuestions.h"

#include "app/StatusLine.h"
#include "app/cards/CardController.h"
#include "platform/Log.h"
#include "volumes/VolumeWatcher.h"

#include <QPointer>

#include <utility>

namespace {

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

CardQuestions::CardQuestions(Parts parts, QObject *parent)
    : QObject(parent), m_cards(parts.cards), m_windows(parts.windows), m_status(parts.status)
{
    // A question about a card closes when the card leaves, whichever card is selected meanwhile.
    connect(&parts.watcher, &VolumeWatcher::cardsChanged, this, &CardQuestions::followQuestion);
}

void CardQuestions::askAbout(const CardRef &card, const Confirmation &confirmation, std::function<void()> confirmed)
{
    const quint64 id = ++m_questions;
    setQuestion(Question{id, card, confirmation});
    m_windows.confirm(confirmation,
                      [self = QPointer<CardQuestions>(this), id, card, confirmed = std::move(confirmed)](bool yes) {
                          // The answer can come after this object is gone; the guarded pointer is
                          // null then, and nothing else is touched.
                          if (!self)
                              return;
                          // An answer closes only its own question: if question 1 is answered once
                          // question 2 is recorded, the ids differ and question 2 stays open.
                          if (self->m_question && self->m_question->id == id)
                              self->setQuestion(std::nullopt);
                          if (!yes)
                              return;
                          // Answered in the same turn as the card left, before the question could close.
                          if (const std::optional<QString> why = self->m_cards.refusal(card)) {
                              self->m_windows.tell(*why);
                              return;
                          }
                          confirmed();
                      });
}

void CardQuestions::followQuestion()
{
    // The watcher reports changes of other cards too, so the question stays open as long as its
    // own card is not refused.
    if (!m_question || !m_cards.refusal(m_question->card))
        return;
    // Copied first, because setQuestion clears the record while the card's name and the
    // confirmation are still needed below.
    const Question stale = *m_question;
    setQuestion(std::nullopt);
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
    m_status.say(quoted(stale.card.name) + undone);
}

void CardQuestions::setQuestion(std::optional<Question> question)
{
    const bool opened = question.has_value();
    // Closing when nothing is open emits nothing, whereas a new question replacing an open one
    // does.
    if (!opened && !m_question)
        return;
    m_question = std::move(question);
    Q_EMIT openChanged();
}

std::optional<CardQuestions::Open> CardQuestions::open() const
{
    if (!m_question)
        return std::nullopt;
    return Open{m_question->card, m_question->confirmation};
}

void CardQuestions::withdraw(const std::optional<QString> &sentence)
{
    if (!m_question)
        return;
    const Question stale = *m_question;
    setQuestion(std::nullopt);
    qCInfo(Log::app, "Closing the question about %s: its facts changed", qUtf8Printable(Log::redacted(stale.card.path)));
    // The window can be missing; the record is cleared and the sentence said all the same.
    if (AppWindows *windows = m_windows.get())
        windows->withdraw(stale.confirmation);
    if (sentence)
        m_status.say(*sentence);
}

void CardQuestions::menuWithdrawn(const CardRef &card)
{
    // A menu that closed while its card can still be used leaves the status line alone.
    if (m_cards.refusal(card))
        m_status.say(quoted(card.name) + QStringLiteral(" was removed, so nothing was done to it."));
}
