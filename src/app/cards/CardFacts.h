#pragma once

#include "engine/OffloadSession.h"
#include "scanning/CardInventory.h"

#include <memory>
#include <optional>

// What the window showed of a card whose actions may still be chosen: the selected card's session, or the one it had
// when the selection left it while it stayed connected.
struct CardFacts
{
    std::shared_ptr<OffloadSession> session;
    bool selected = false;

    std::optional<CardInventory> inventory() const
    {
        return session ? std::optional(session->inventory()) : std::nullopt;
    }
};
