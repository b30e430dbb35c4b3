#pragma once

#include <QString>

#include <utility>

// The state of erasing the selected card.
struct FormatState
{
    enum Kind { idle, formatting, formatted, failed };
    Kind kind = idle;
    QString text; // formatting, formatted: the card's name; failed: the sentence the user reads

    static FormatState formattingCard(QString name) { return {formatting, std::move(name)}; }
    static FormatState formattedCard(QString name) { return {formatted, std::move(name)}; }
    static FormatState failedWith(QString text) { return {failed, std::move(text)}; }
    friend bool operator==(const FormatState &, const FormatState &) = default;
};
