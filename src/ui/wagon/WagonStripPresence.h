#pragma once

// The offload bar's record of the strip's exit: once a finished offload is dismissed the strip animates away, and a
// second dismissal while it does so changes nothing.
struct WagonStripPresence
{
    bool dismissing = false;

    // Starts the exit; false when it had already started.
    bool dismiss()
    {
        if (dismissing)
            return false;
        dismissing = true;
        return true;
    }

    friend bool operator==(const WagonStripPresence &, const WagonStripPresence &) = default;
};
