#pragma once

#include <QString>

// How an unmount that asks again while its file system is busy ended. Only `unmounted` unmounted anything.
struct [[nodiscard]] UnmountResult
{
    enum Kind {
        unmounted,
        busy,    // a program still had a file open on it when the patience ran out
        stopped, // the asking was stopped (the application quits)
        refused, // the look before a try said no, in `text`
        failed,  // UDisks2 said no for another reason
    };
    Kind kind = failed;
    QString text; // busy and failed: UDisks2's own words; refused: the look's sentence

    bool ok() const { return kind == unmounted; }
    explicit operator bool() const { return ok(); }

    friend bool operator==(const UnmountResult &, const UnmountResult &) = default;
};
