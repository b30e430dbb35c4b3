#pragma once

#include <QString>

#include <optional>

// The card the user confirmed an erase of, as it was known at the confirmation: the block device that held it and
// its file system's UUID. Cameras give every card of a kind one label, and UDisks2 mounts each at the first free place
// of that name, so another card can take a card's mount point between the question and the erase: the mount point
// says nothing of which card is there. The device tells a clone of the card in another reader; the UUID tells another
// card in the same reader.
struct CardIdentity
{
    std::optional<QString> device; // "major:minor" of its block device; none when none backed it at the confirmation
    std::optional<QString> uuid;   // none when its file system has none

    friend bool operator==(const CardIdentity &, const CardIdentity &) = default;
};
