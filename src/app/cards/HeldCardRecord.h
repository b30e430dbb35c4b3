#pragma once

#include "platform/Expected.h"
#include "platform/MountTable.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

#include <optional>

// Which card Orvel holds for an erase, kept in a small file of its own outside the ledger from before the card is
// first unmounted until it is given back: a process killed while it held the card (unmounted, or mounted again
// read-only) leaves the record, and the next start gives that card back or says why it can't. The card is known by its
// device and its file system's UUID, never by where it was mounted; once the format is asked, by its device alone.
// Every call touches the disk: never on the main thread.
struct HeldCardRecord
{
    QString device;     // "/dev/sdb1"
    QString uuid;       // the file system's UUID; empty when it has none
    QString name;       // the card's name as the user saw it
    QString mountPoint; // where the user had it
    // The format was asked of the disk service: it goes on without Orvel, and the card comes back with a new file
    // system (a new UUID) on its device. Absent from records written before it was kept: not asked.
    bool formatAsked = false;

    friend bool operator==(const HeldCardRecord &, const HeldCardRecord &) = default;

    // The record of `card`, mounted at its place in `table`; none when the table shows no device for it.
    static std::optional<HeldCardRecord> of(const CardVolume &card, const QList<MountEntry> &table);
    // The record of `card` as the user confirmed it, on its block device `device` ("major:minor"): none when the table
    // shows another device at its place (another card of its label took it since), which is not the card Orvel holds.
    static std::optional<HeldCardRecord> of(const CardVolume &card, const QString &device,
                                            const QList<MountEntry> &table);

    // In the application's data folder.
    static QString defaultPath();
    // Written whole or not at all.
    [[nodiscard]] Expected<void> write(const QString &path) const;
    // None when there is none, or it cannot be read (nothing else would ever remove it).
    static std::optional<HeldCardRecord> read(const QString &path);
    static void remove(const QString &path);

    // What became of a card Orvel held, as the mount table shows it.
    enum class Left {
        givenBack, // mounted writable, as the user had it
        readOnly,  // still mounted read-only, as the erase held it
        unmounted, // connected but mounted nowhere
        gone,      // its device is no longer there
    };
    Left look(const QList<MountEntry> &table) const;
    // Where the card is mounted now, read-only or not; none when it is not.
    std::optional<MountEntry> mountIn(const QList<MountEntry> &table) const;
};
