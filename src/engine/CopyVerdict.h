#pragma once

#include "engine/SampleRead.h"
#include "scanning/CopyPlaces.h"

#include <QString>

#include <optional>

// What comparing an offloaded card file with its recorded copy found. A copy counts only where it is another file,
// on the drive recorded for it: the card file itself reached through a link or a bind mount, a file on the card's
// own file system (through a second device of the card's image, a bind mount of a folder on it), or one reached on
// another drive than the one recorded, is no copy whatever its bytes.
struct CopyVerdict
{
    enum Kind : char {
        unread,          // not compared (the check ended first)
        same,            // another file, on its drive, holding the card file's bytes
        different,       // holding other bytes
        cardUnreadable,  // the card file could not be read: nothing is said of its copy
        copyUnreadable,  // the copy could not be read while its drive answers
        copyIsCardFile,  // the copy's path leads to the card file itself
        copyOnCard,      // the copy is on the card
        copyOffItsDrive, // the copy's path leads onto another drive than the one recorded for it
        changedWhileRead, // the card file or the copy was written to while they were read
        driveGone,       // the copy's drive went away, failed as a whole or stopped answering
        cardGone,        // the card stopped answering
    };

    // The card as the check found it when it began: its folder with links resolved; when the card is a whole file
    // system mounted there (a card, not a folder standing for one), that file system's device; and the card's place
    // among the mounts: its whole file system (known by its UUID, however it is reached), or the folder standing for
    // it inside the file system that holds it.
    struct Card
    {
        QString root;
        std::optional<quint64> device;
        std::optional<CopyPlaces::Place> place;
        // The device of the file system that holds the card's folder: what tells that file system, reached through
        // another mount, when it has no UUID.
        std::optional<quint64> folderDevice;
    };

    // `original` read from the card, then `copy` at the same blocks (none read when the card file could not be);
    // `recordedFileSystem` the file system the ledger recorded for the copy (empty when it recorded none), found
    // among `places`. A copy that could not be read is judged `copyUnreadable`: whether its drive still answers is
    // for the caller to find out.
    static Kind judge(const SampleRead &original, const SampleRead &copy, const Card &card,
                      const QString &recordedFileSystem, const CopyPlaces &places);

    // The recorded copy is no copy of its card file from now on: it read other bytes, none on a drive that answers,
    // or it is not another file on its own drive.
    static bool marksWanting(Kind kind);
    // Why the card is not erased, for a file judged `kind`; none when it is the same.
    static std::optional<QString> refusal(Kind kind, const QString &relativePath, const QString &cardName);
};
