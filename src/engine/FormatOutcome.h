#pragma once

#include "engine/CardLeft.h"

#include <QString>

#include <optional>

// How one format ended. `refused`: nothing was written to the card; `failed`: the erase was attempted (or could
// not be started) and did not succeed; `formatted`: the card was erased under `name`.
struct FormatOutcome
{
    enum Kind { formatted, refused, failed };
    Kind kind = refused;
    QString name;                      // formatted: the volume name the card was erased with
    std::optional<QString> mountPoint; // formatted: where the erased card is mounted again, when known
    QString text;                      // refused and failed: what the user reads, how the card was left among it
    // refused and failed: how the card was left when not as the user had it (still read-only where the erase held
    // it, or unmounted), for the card's row to offer to make it writable again (CardGiveBack::giveBack).
    CardLeft left = {};
    // refused: the card the erase reached was not the one the user confirmed (another card of its label at its place,
    // or in its reader), so nothing read of it tells anything of the confirmed card's copies.
    bool anotherCard = false;

    static FormatOutcome formattedAs(QString name, std::optional<QString> mountPoint)
    {
        return {formatted, std::move(name), std::move(mountPoint), {}};
    }
    static FormatOutcome refusedWith(QString text) { return {refused, {}, std::nullopt, std::move(text)}; }
    static FormatOutcome failedWith(QString text) { return {failed, {}, std::nullopt, std::move(text)}; }

    friend bool operator==(const FormatOutcome &, const FormatOutcome &) = default;
};
