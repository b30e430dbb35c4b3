#pragma once

#include "platform/Expected.h"

#include <QString>

// Takes a card out of the system: every file system of its drive unmounted, then the drive ejected or powered off.
// Blocking (seconds for a slow reader): the model calls it off the main thread.
class CardEjector
{
public:
    virtual ~CardEjector() = default;

    // The failure's text is the system's own description, without the card's name.
    [[nodiscard]] virtual Expected<void> eject(const QString &mountPoint) const = 0;
};
