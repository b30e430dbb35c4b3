#pragma once

#include <QString>

#include <optional>

// A mounted card or drive as the watcher found it. Its mount point, label and UUID together tell one card from another
// (==); its volumeIdentity is what the card is remembered by from one mount to the next.
struct CardVolume
{
    QString url;                 // absolute path of the mount point
    QString name;                // the file system's label, else the mount point's last component
    std::optional<QString> uuid; // the file system's UUID text

    // What the ledger, the per-card camera memory, the clip durations read before, the ignored cards and the prompt
    // debounce are keyed by.
    QString volumeIdentity() const { return uuid ? *uuid : name; }

    // The same card: the same mount point, label and UUID. A card mounted again under the same path with another
    // label is another card; one that is merely mounted somewhere else is too, until it is scanned again.
    friend bool operator==(const CardVolume &, const CardVolume &) = default;
};
