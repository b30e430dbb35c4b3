#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

// How long a card whose file system a program still uses is asked again to unmount, and what ends the asking early.
// One rule for every unmount the user asks for (Eject, Format): a program that is only finishing a read lets go within
// moments, and the user would otherwise be told "target is busy" for nothing.
struct BusyPatience
{
    // Orvel's own readers of a card (a thumbnail or a preview being decoded) and a program that only glances at a new
    // card (a thumbnailer, another importer) let go within this; a program that keeps a file open (a viewer, a file
    // manager's window on one of its folders) outlasts it, and the user is told to close it.
    static constexpr std::chrono::milliseconds standard{5000};

    std::chrono::milliseconds length = standard;
    // Followed while waiting to ask again: once a stop is requested (the application quits), no more asking.
    std::stop_token stop;
    // Told after each busy answer, on the asking thread (a test closes its file there).
    std::function<void()> toldBusy;

    // The pause before asking again: nothing announces that the last file on a file system was closed. It ends at once
    // when a stop is requested.
    void pause() const;
};
