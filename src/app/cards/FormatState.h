#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

// The state of erasing the selected card.
struct FormatState
{
    enum Kind { idle, formatting, formatted, failed };
    Kind kind = idle;
    QString text; // formatting, formatted: the card's name; failed: the sentence the user reads
    // formatting: how many of how many files the last re-check has compared with their copies byte by byte; both 0
    // until that comparing has taken long enough to be worth telling.
    qint64 compared = 0;
    qint64 comparing = 0;
    // formatting: the check passed, and another program holds the card, which is asked again to let go.
    bool cardBusy = false;
    // formatting: nothing is erased yet, and the user may still stop it.
    bool canStop = false;

    // The user may stop it: from the card's hold until the format is asked, unless stopped already.
    bool stoppable() const { return kind == formatting && canStop; }

    // Held, and checked or looked at again: nothing erased yet, so the user may stop it.
    static FormatState checkingCard(QString name) { return {formatting, std::move(name), 0, 0, false, true}; }
    // The format is asked, or the user stopped the erase and the card is given back: nothing to stop.
    static FormatState formattingCard(QString name) { return {formatting, std::move(name)}; }
    static FormatState comparingFiles(QString name, qint64 compared, qint64 total)
    {
        return {formatting, std::move(name), compared, total, false, true};
    }
    static FormatState waitingForCard(QString name) { return {formatting, std::move(name), 0, 0, true, true}; }
    static FormatState formattedCard(QString name) { return {formatted, std::move(name)}; }
    static FormatState failedWith(QString text) { return {failed, std::move(text)}; }
    friend bool operator==(const FormatState &, const FormatState &) = default;
};
