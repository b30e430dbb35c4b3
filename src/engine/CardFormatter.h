#pragma once

#include "platform/CommandRunner.h"
#include "engine/DiskEraser.h"
#include "platform/DiskFacts.h"
#include "platform/MountTable.h"
#include "engine/FormatOutcome.h"
#include "scanning/CardVolume.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// Erases a fully offloaded card so that it is ready for the camera again: reads the facts of the card, the startup
// disk and the destination, runs the format guard, keeps the card's file system, holds the card still (read-only)
// for the caller's last re-check, asks the caller's look again at the copies the re-check compared, and only then
// erases. Whatever cannot be checked (the card, the startup disk, a given destination) refuses the erase. Keeps
// nothing between calls. Blocking: call it from a worker thread.
class CardFormatter
{
public:
    // `mountTable` tells where a card not left as the user had it is once the erase is over.
    CardFormatter(std::shared_ptr<const CommandRunner> runner, std::shared_ptr<const DiskEraser> eraser,
                  MountTable::Reader mountTable = MountTable::current)
        : m_runner(std::move(runner)), m_eraser(std::move(eraser)), m_mountTable(std::move(mountTable))
    {
    }

    // Why the card may no longer be erased, in the user's words; none while it may.
    using StillReady = std::function<std::optional<QString>()>;
    // The same, of the card held still read-only at `heldAt` (where its files are read now).
    using HeldCheck = std::function<std::optional<QString>(const QString &heldAt)>;

    // `stillReady` is called at most once, after the safety checks, on this thread, while nothing can write to the
    // card; its sentence is the refusal, and the card is mounted again as it was. `lookAgain` is asked right before
    // each try to unmount the held card for the erase; its sentence is the refusal. While a program still uses the
    // card, at either unmount, `busy` is told of each busy answer on this thread. `stop`, until the format is asked
    // (while a busy card is asked, or while a try to unmount that then succeeds is under way), ends the erase: the card
    // is left as the user had it, and "CARD wasn’t formatted." A card that could not be given back as the user had it
    // says so in the outcome's text, and in its `left`, as the mount table shows it then. `goAhead` is asked once,
    // right before the format is asked, when nothing stopped the erase until then: false stops it there. Only the card
    // `confirmed` is erased: whatever else is found at its mount point, or in its device right before the format, is
    // left as it is, and "CARD is no longer where it was when you confirmed, so it wasn’t formatted."
    FormatOutcome format(const CardVolume &card, const CardIdentity &confirmed,
                         const std::optional<QString> &destinationPath,
                         const std::optional<QString> &destinationVolume, const HeldCheck &stillReady,
                         const StillReady &lookAgain, std::stop_token stop = {},
                         std::function<void()> busy = {}, std::function<bool()> goAhead = {}) const;

    std::optional<DiskFacts> facts(const QString &target) const { return DiskFacts::read(*m_runner, target); }

    // What the user reads of an erase that did not erase the card named `cardName`, with how it was left.
    static FormatOutcome notErased(const EraseResult &erase, const QString &cardName);

private:
    std::shared_ptr<const CommandRunner> m_runner;
    std::shared_ptr<const DiskEraser> m_eraser;
    MountTable::Reader m_mountTable;
};
