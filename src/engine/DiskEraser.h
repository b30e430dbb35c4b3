#pragma once

#include "engine/CardFileSystem.h"

#include <QString>

#include <functional>
#include <optional>

// How one erase ended.
struct EraseResult
{
    enum Kind {
        erased,  // the partition now holds an empty file system under the name; mounted again when possible
        moved,   // the device no longer backs the expected mount point: nothing was touched
        busy,    // a program kept a file open on the card for longer than the patience: nothing was touched
        refused, // the look before an unmount said no, in `text`: nothing was touched
        stopped, // the application quit while the card was busy: nothing was touched
        notRun,  // the disk service could not be reached or asked: nothing was touched
        failed,  // the disk service reported an error (the card may be unmounted or erased in part)
    };
    Kind kind = failed;
    QString text; // busy, notRun and failed: the service's own words, possibly empty; refused: the look's sentence
    std::optional<QString> mountPoint; // erased: where the fresh file system is mounted

    friend bool operator==(const EraseResult &, const EraseResult &) = default;
};

// Erases one partition of a card with a file system and a volume name. Blocking: call it off the main thread.
class DiskEraser
{
public:
    virtual ~DiskEraser() = default;

    // `device` is a kernel partition name already checked by the caller; the eraser makes sure, right before it
    // unmounts the card, that this device still backs `expectedMountPoint`. `beforeUnmount` (may be empty) is asked
    // right after that, before each try to unmount: the first, and each after a busy answer. Its sentence ends the
    // erase as `refused`, with nothing unmounted.
    virtual EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                              const QString &expectedMountPoint,
                              const std::function<std::optional<QString>()> &beforeUnmount) const = 0;
};
