#pragma once

#include "app/cards/HeldCardRecord.h"
#include "platform/MountTable.h"

#include <QString>

#include <chrono>
#include <stop_token>

class DiskEraser;
class UDisksClient;

// Giving back a card that an erase held and did not give back as the user had it (Orvel was killed, or another
// program held the card when it was to be mounted writable again): found by its device and its file system's UUID,
// mounted writable if it was left read-only, mounted if it was left unmounted. A card whose format was asked before
// Orvel was killed is found by its device alone: the disk service went on with the format, and the card comes back
// with a new file system; or, no longer on that device, under its old UUID elsewhere, or not at all. Blocking: off the
// main thread.
namespace CardGiveBack {

// What became of a format asked before Orvel was killed.
enum class Format {
    notAsked,     // the record says no format was asked
    formatted,    // the card came back with a new file system
    notFormatted, // the card still holds the file system it was held with
    unfinished,   // the card holds no file system: the format was begun and never ended
    unseen,       // the card is no longer on the device the format was asked of, nor anywhere under its old file system
};

struct [[nodiscard]] Result
{
    HeldCardRecord::Left left = HeldCardRecord::Left::givenBack; // as the card is now, as the mount table shows it
    QString why; // readOnly, unmounted: why it could not be given back, in the disk service's or the user's words
    // givenBack: where it is mounted now
    QString mountPoint;
    Format format = Format::notAsked;
};

// How long a start waits for a format that the disk service went on with after Orvel was killed: a quick format of the
// largest cards ends well within it.
inline constexpr std::chrono::milliseconds formatPatience{60'000};

// The card is found through `udisks`; `eraser`, which held it, unmounts it and mounts it again, with its patience for a
// program still using the read-only card; `stop` ends that patience, leaving the card read-only, and the wait for a
// format under way. Where the card is afterwards is read from `mountTable`, whatever the eraser tried.
Result giveBack(const UDisksClient &udisks, const DiskEraser &eraser, const HeldCardRecord &record,
                std::stop_token stop = {}, const MountTable::Reader &mountTable = MountTable::current,
                std::chrono::milliseconds formatWait = formatPatience);

// The user's sentence for a card left so: on its row (read-only), or on the status line (it has no row, or what became
// of its format, or it is gone: only a start finds a held card gone); empty when there is nothing to say.
QString sentence(const QString &name, const Result &result);

} // namespace CardGiveBack
