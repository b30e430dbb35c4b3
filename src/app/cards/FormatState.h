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

    // The user may stop it: while the last re-check tells how far it has compared, and while a busy card is asked
    // again.
    bool stoppable() const { return kind == formatting && (comparing > 0 || cardBusy); }

    static FormatState formattingCard(QString name) { return {formatting, std::move(name)}; }
    static FormatState comparingFiles(QString name, qint64 compared, qint64 total)
    {
        return {formatting, std::move(name), compared, total};
    }
    static FormatState waitingForCard(QString name) { return {formatting, std::move(name), 0, 0, true}; }
    static FormatState formattedCard(QString name) { return {formatted, std::move(name)}; }
    static FormatState failedWith(QString text) { return {failed, std::move(text)}; }
    friend bool operator==(const FormatState &, const FormatState &) = default;
};
