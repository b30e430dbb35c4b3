#pragma once

#include "volumes/ImportPromptPresenter.h"

#include <QHash>
#include <QStringList>

// Stands in for the floating panels: remembers which card paths show a prompt, under which title, and lets the test
// answer one.
class FakePromptPresenter final : public ImportPromptPresenter
{
public:
    QStringList shown;  // every show, by card path
    QStringList closed; // every close, by card path

    void show(const CardVolume &card, const QString &title, Answer answer) override
    {
        shown.append(card.url);
        m_titles.insert(card.url, title);
        m_answers.insert(card.url, std::move(answer));
    }
    void close(const QString &cardPath) override
    {
        closed.append(cardPath);
        m_titles.remove(cardPath);
        m_answers.remove(cardPath);
    }

    bool isShowing(const QString &cardPath) const { return m_answers.contains(cardPath); }
    QString title(const QString &cardPath) const { return m_titles.value(cardPath); }
    void answer(const QString &cardPath, Choice choice) const { m_answers.value(cardPath)(choice); }

private:
    QHash<QString, QString> m_titles;
    QHash<QString, Answer> m_answers;
};
