#pragma once

#include "engine/CardFileSystem.h"

#include <QString>

#include <optional>

// How one erase ended.
struct EraseResult
{
    enum Kind {
        erased,  // the partition now holds an empty file system under the name; mounted again when possible
        moved,   // the device no longer backs the expected mount point: nothing was touched
        notRun,  // the disk service could not be reached or asked: nothing was touched
        failed,  // the disk service reported an error (the card may be unmounted or erased in part)
    };
    Kind kind = failed;
    QString text;                      // notRun and failed: the service's own words, possibly empty
    std::optional<QString> mountPoint; // erased: where the fresh file system is mounted

    friend bool operator==(const EraseResult &, const EraseResult &) = default;
};

// Erases one partition of a card with a file system and a volume name. Blocking: call it off the main thread.
class DiskEraser
{
public:
    virtual ~DiskEraser() = default;

    // `device` is a kernel partition name already checked by the caller; the eraser makes sure, right before it
    // writes anything, that this device still backs `expectedMountPoint`.
    virtual EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                              const QString &expectedMountPoint) const = 0;
};
