/*
 * Copies a volume's three fields out and back, so matching is CardVolume's own ==; a field added
 * there must pass through both conversions.
 */
#include "scanning/CardRef.h"

CardRef CardRef::of(const CardVolume &card)
{
    return {card.url, card.name, card.uuid};
}

bool CardRef::names(const CardVolume &card) const
{
    return volume() == card;
}

std::optional<CardVolume> CardRef::in(const QList<CardVolume> &cards) const
{
    for (const CardVolume &card : cards)
        if (names(card))
            return card;
    return std::nullopt;
}

CardVolume CardRef::volume() const
{
    return {path, name, uuid};
}
