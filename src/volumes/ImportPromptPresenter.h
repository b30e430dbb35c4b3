#pragma once

#include "scanning/CardVolume.h"

#include <QString>

#include <functional>

// Shows the floating prompts that offer a card for import, one per card. The user interface implements it, so that
// the prompter that decides when to ask needs no widgets. Main thread only.
class ImportPromptPresenter
{
public:
    enum class Choice { importCard, ignore, dontAsk };
    using Answer = std::function<void(Choice)>;

    virtual ~ImportPromptPresenter() = default;

    // Shows a prompt titled `title` for `card`, in place of any prompt still shown for the same card path. Each answer
    // the user gives goes to `answer`; closing the prompt is the prompter's call.
    virtual void show(const CardVolume &card, const QString &title, Answer answer) = 0;
    // Closes the prompt for the card at `cardPath`, when one is shown.
    virtual void close(const QString &cardPath) = 0;
};
