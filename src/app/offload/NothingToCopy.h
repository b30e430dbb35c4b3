#pragma once

#include "scanning/LedgerEntry.h"

#include <QList>
#include <QString>

#include <array>

class OffloadSession;

// Why an offload would copy nothing from a card that has files, in words, with the fixes the user can apply here.
struct NothingToCopy
{
    enum class Fix { reoffloadMissing, includeAllShort, showAnyDate };

    QString title;
    QString symbol;
    QString text;
    QList<Fix> fixes; // in the order they are offered

    struct Input
    {
        qint64 missingCopies = 0;
        qint64 skippedShortClips = 0;
        qint64 outsideDates = 0;
        double shortThreshold = 5;
        bool cardHasNewFiles = false; // the inventory lists new files, whatever the categories
        bool ready = true;
        // Of the missing copies, those the last check before an erase found wanting, by why (LedgerEntry::Wanting).
        LedgerEntry::WantingCounts foundWanting{};

        static Input of(const OffloadSession &session);
    };

    static NothingToCopy make(const Input &input);
    // What became of the copies of `missing` files offloaded before: gone from the destination, or, by `foundWanting`,
    // found holding other bytes or unreadable by the last check before an erase.
    static QString missingText(qint64 missing, const LedgerEntry::WantingCounts &foundWanting);
    static QString fixTitle(Fix fix);

    friend bool operator==(const NothingToCopy &, const NothingToCopy &) = default;
};
