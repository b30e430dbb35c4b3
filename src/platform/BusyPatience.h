#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

// How long a card whose file system a program still uses is asked again to unmount, and what ends the asking early.
// One rule for every unmount the user asks for (Eject, Format): a program that is only finishing a read lets go within
// moments, and the user would otherwise be told "target is busy" for nothing.
struct BusyPatience
{
    using Clock = std::chrono::steady_clock;

    // Orvel's own readers of a card (a thumbnail or a preview being decoded) and a program that only glances at a new
    // card (a thumbnailer, another importer) let go within this; a program that keeps a file open (a viewer, a file
    // manager's window on one of its folders) outlasts it, and the user is told to close it. It counts from the first
    // busy answer: what comes before it (the look before a try, reaching UDisks2) may take seconds on a loaded machine,
    // and would otherwise eat the program's time to let go.
    static constexpr std::chrono::milliseconds standard{5000};

    std::chrono::milliseconds length = standard;
    // Followed while waiting to ask again: once a stop is requested (the user's Stop, the application quits), no more
    // asking.
    std::stop_token stop;
    // Told after each busy answer, on the asking thread (a test closes its file there).
    std::function<void()> toldBusy;
    // What the patience is measured with (a test's own clock moves when the test says).
    std::function<Clock::time_point()> now = Clock::now;

    // The pause before asking again: nothing announces that the last file on a file system was closed. It ends at once
    // when a stop is requested.
    void pause() const;
    // The patience since the first busy answer, which came at `firstBusy`, has run out.
    bool spentSince(Clock::time_point firstBusy) const { return now() - firstBusy >= length; }
};
