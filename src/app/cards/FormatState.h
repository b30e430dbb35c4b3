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

    static FormatState formattingCard(QString name) { return {formatting, std::move(name)}; }
    static FormatState comparingFiles(QString name, qint64 compared, qint64 total)
    {
        return {formatting, std::move(name), compared, total};
    }
    static FormatState formattedCard(QString name) { return {formatted, std::move(name)}; }
    static FormatState failedWith(QString text) { return {failed, std::move(text)}; }
    friend bool operator==(const FormatState &, const FormatState &) = default;
};
