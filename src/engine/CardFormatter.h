#pragma once

#include "platform/CommandRunner.h"
#include "engine/DiskEraser.h"
#include "platform/DiskFacts.h"
#include "engine/FormatOutcome.h"
#include "scanning/CardVolume.h"

#include <functional>
#include <memory>
#include <optional>

// Erases a fully offloaded card so that it is ready for the camera again: reads the facts of the card, the startup
// disk and the destination, runs the format guard, keeps the card's file system, asks the caller's last re-check,
// then the caller's look again at what the re-check compared, and only then erases. Whatever cannot be checked (the card, the startup disk, a given destination) refuses the
// erase. Keeps nothing between calls. Blocking: call it from a worker thread.
class CardFormatter
{
public:
    CardFormatter(std::shared_ptr<const CommandRunner> runner, std::shared_ptr<const DiskEraser> eraser)
        : m_runner(std::move(runner)), m_eraser(std::move(eraser))
    {
    }

    // Why the card may no longer be erased, in the user's words; none while it may.
    using StillReady = std::function<std::optional<QString>()>;

    // `stillReady` is called at most once, after the safety checks and right before the erase, on this thread; its
    // sentence is the refusal. `lookAgain` is asked right before the card is unmounted for the erase; its sentence is
    // the refusal.
    FormatOutcome format(const CardVolume &card, const std::optional<QString> &destinationPath,
                         const std::optional<QString> &destinationVolume, const StillReady &stillReady,
                         const StillReady &lookAgain) const;

    std::optional<DiskFacts> facts(const QString &target) const { return DiskFacts::read(*m_runner, target); }

private:
    std::shared_ptr<const CommandRunner> m_runner;
    std::shared_ptr<const DiskEraser> m_eraser;
};
