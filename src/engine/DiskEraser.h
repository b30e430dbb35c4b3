#pragma once

#include "engine/CardFileSystem.h"
#include "engine/CardIdentity.h"
#include "engine/CardLeft.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

// How one erase ended.
struct EraseResult
{
    enum Kind {
        erased,  // the partition now holds an empty file system under the name; mounted again when possible
        moved,   // the device no longer backs the expected mount point: nothing was touched
        anotherCard, // the card found at the mount point, or later in the device the erase holds, is not the one
                     // the user confirmed (another device, or another file system): it is not read, nothing is erased
        busy,    // a program kept a file open on the card for longer than the patience, or something else holds its file
                 // system (another mount of it, a view of one of its folders): nothing was touched
        twin,    // another device holding the card's file system (the same UUID: a clone of the card in a second
                 // reader, its image attached twice) is mounted: nothing was touched
        refused, // the check while the card was held still, or the look before the unmount for the erase, said no,
                 // in `text`: nothing was touched, and the card is mounted again as it was
        notHeld, // the card could not be mounted again read-only to be checked, in the disk service's `text`:
                 // nothing was touched
        stopped, // the user's stop or the application's quit came before the format was asked (while a busy card was
                 // asked, or while an unmount that then succeeded was under way): nothing was touched, and the card is
                 // mounted again as the user had it
        notRun,  // the disk service could not be reached or asked: nothing was touched
        failed,  // the disk service reported an error (the card may be unmounted or erased in part)
    };
    Kind kind = failed;
    QString text; // busy, notHeld, notRun and failed: the service's own words, possibly empty; refused: the sentence
    std::optional<QString> mountPoint; // erased: where the fresh file system is mounted
    // Not erased: how the card was left when not as the user had it (still read-only where it was held, or unmounted),
    // and why.
    CardLeft left = {};

    friend bool operator==(const EraseResult &, const EraseResult &) = default;
};

// What an erase asks of its caller on the way. Each answers why the card is not erased, or none while it may be.
struct EraseChecks
{
    // Asked once, while the card is held still: unmounted from where the user had it and mounted again read-only at
    // `heldAt`, so that nothing can write to it from the first comparison to the erase.
    std::function<std::optional<QString>(const QString &heldAt)> whileHeld;
    // Asked right before each try to unmount the held card for the erase: the first, and each after a busy answer.
    std::function<std::optional<QString>()> beforeErase;
    // Followed until the format is asked: while a card that a program still uses is asked again to unmount, at either
    // unmount (from where the user had it, and for the erase), and after each unmount. Once requested, no more asking,
    // nothing is erased, and the card is left as the user had it (mounted again writable when it was unmounted).
    std::stop_token stop;
    // Told on the erasing thread after each busy answer, at either unmount.
    std::function<void()> busy;
    // Asked once, right before the format is asked, when nothing else stopped the erase: false stops it there, as
    // `stop` does; true lets the format go ahead, and whoever answered knows that no stop counts from then on.
    std::function<bool()> goAhead;
    // The card the user confirmed: before the card is first unmounted, before each try to unmount it for the erase,
    // and before and after the go-ahead, the device held must be this card, or the erase ends as `anotherCard` (after
    // a go-ahead too). Unknown (no device), no card is this one.
    CardIdentity confirmed;
};

// Erases one partition of a card with a file system and a volume name. Blocking: call it off the main thread.
class DiskEraser
{
public:
    virtual ~DiskEraser() = default;

    // `device` is a kernel partition name already checked by the caller; the eraser makes sure, right before it
    // unmounts the card, that this device still backs `expectedMountPoint`. The card is held still for `checks`
    // (either may be empty); a sentence of theirs ends the erase as `refused`, with the card mounted again as the user
    // had it.
    virtual EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                              const QString &expectedMountPoint, const EraseChecks &checks) const = 0;

    // Makes writable again the card on `device` that an erase left read-only at `heldAt` (or unmounted, with `heldAt`
    // empty): unmounts the read-only mount, asking again while a program uses it as long as the patience allows, and
    // mounts the card again. `busy` is told of each busy answer on this thread; `stop` ends the asking, leaving the
    // card read-only. A card no longer mounted at `heldAt` (another card there, or mounted elsewhere since) is not
    // followed: it is as its user has it now.
    virtual CardLeft makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                                  std::function<void()> busy) const = 0;
};
