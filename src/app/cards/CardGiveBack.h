#pragma once

#include "app/cards/HeldCardRecord.h"
#include <QString>

#include <stop_token>

class DiskEraser;
class UDisksClient;

// Giving back a card that an erase held and did not give back as the user had it (Orvel was killed, or another
// program held the card when it was to be mounted writable again): found by its device and its file system's UUID,
// mounted writable if it was left read-only, mounted if it was left unmounted. Blocking: off the main thread.
namespace CardGiveBack {

struct [[nodiscard]] Result
{
    HeldCardRecord::Left left = HeldCardRecord::Left::givenBack; // as the card is now
    QString why; // readOnly, unmounted: why it could not be given back, in the disk service's or the user's words
    // givenBack: where it is mounted now
    QString mountPoint;
};

// The card is found through `udisks`; `eraser`, which held it, unmounts it and mounts it again, with its patience for a
// program still using the read-only card; `stop` ends that patience, leaving the card read-only.
Result giveBack(const UDisksClient &udisks, const DiskEraser &eraser, const HeldCardRecord &record,
                std::stop_token stop = {});

// The user's sentence for a card left so: on its row (read-only), or on the status line (unmounted: it has no row).
QString sentence(const QString &name, const Result &result);

} // namespace CardGiveBack
