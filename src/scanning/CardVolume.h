#pragma once

#include <QString>

#include <optional>

// A mounted card or drive, identified by its mount point.
struct CardVolume
{
    QString url;                 // absolute path of the mount point
    QString name;                // the file system's label, else the mount point's last component
    std::optional<QString> uuid; // the file system's UUID text

    // What the ledger, the per-card camera memory, the ignored cards and the prompt debounce are keyed by.
    QString volumeIdentity() const { return uuid ? *uuid : name; }

    friend bool operator==(const CardVolume &a, const CardVolume &b) { return a.url == b.url; }
};
