#pragma once

#include "engine/DiskEraser.h"
#include "platform/UDisksClient.h"

// Erases a card's partition the way a desktop user does, through UDisks2 on the system bus, holding the card still
// for the caller's check first: unmount it, mount it again read-only, check, unmount, format with the file system and
// the label, mount again, each step only while the device holds the card the user confirmed. A card that a program
// still uses is asked again to unmount as the patience allows (Eject's rule), then left as it is; a card whose file
// system is mounted anywhere else as well (a second mount, another device with the same file system) is left as it is
// at once.
class UDisksEraser final : public DiskEraser
{
public:
    explicit UDisksEraser(UDisksClient udisks = UDisksClient(), BusyPatience patience = {})
        : m_udisks(std::move(udisks)), m_patience(std::move(patience))
    {
    }

    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint, const EraseChecks &checks) const override;
    CardLeft makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                          std::function<void()> busy) const override;

private:
    // Where else the card's file system is mounted, besides the one mount point the erase follows.
    enum class Elsewhere { nowhere, anotherMount, anotherDevice };
    // Whether the card's file system is mounted anywhere but `only`: at another mount point of `block`, or from
    // another device that holds a file system with its UUID.
    Elsewhere mountedElsewhere(const QString &block, const QString &only) const;
    // Whether `block` holds the card the user confirmed: its device, with its file system. Not when either cannot be
    // read: the erase goes on only for the card it knows.
    bool isConfirmed(const QString &block, const CardIdentity &card) const;
    // Unmounts `block` while it is still mounted at `expected` and at nowhere else, asking `look` before each try.
    UnmountResult unmountFrom(const QString &block, const QString &expected, const BusyPatience &patience,
                              bool &moved, Elsewhere &elsewhere,
                              const std::function<std::optional<QString>()> &look) const;
    // Mounts the card held read-only at `heldAt` again as the user had it: unmounts it from there, asking with
    // `patience` while a program uses it, and mounts it writable. A card that went from there meanwhile is not
    // followed.
    CardLeft giveBack(const QString &block, const QString &heldAt, const BusyPatience &patience) const;
    // The patience of giving a card back: the erase's own, but for an application that quits, which still gives the
    // card back if it is free at the first try.
    BusyPatience givingBack() const;
    // Mounts the unmounted card again, writable.
    CardLeft mountAgain(const QString &block) const;
    // The erase's end for a card whose file system is mounted elsewhere too.
    static EraseResult elsewhereEnd(Elsewhere elsewhere);
    // The erase's end after an unmount: none when it unmounted. The card may have been swapped since its facts were
    // read, or while it was busy: each try to unmount it goes ahead only while this device still backs the mount point
    // the user confirmed (else `moved`), and nothing else mounts its file system (else `elsewhere`).
    static std::optional<EraseResult> endOf(const UnmountResult &unmounted, bool moved, Elsewhere elsewhere);

    UDisksClient m_udisks;
    BusyPatience m_patience;
};
