#pragma once

#include <QList>
#include <QString>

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

        static Input of(const OffloadSession &session);
    };

    static NothingToCopy make(const Input &input);
    static QString fixTitle(Fix fix);

    friend bool operator==(const NothingToCopy &, const NothingToCopy &) = default;
};
