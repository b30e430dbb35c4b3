#include "volumes/CardNames.h"

#include <algorithm>

namespace CardNames {

QString apart(const CardVolume &card, const QList<CardVolume> &cards)
{
    const bool shared = std::any_of(cards.cbegin(), cards.cend(), [&](const CardVolume &other) {
        return other.url != card.url && other.name == card.name;
    });
    // The mount point differs between any two mounted cards, and is what the file manager shows of them too.
    return shared ? card.url : QString();
}

} // namespace CardNames
