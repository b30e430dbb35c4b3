/*
 * Carries the way out of the wizard as a small value: the factories fill in a card for an offload
 * and leave it empty otherwise.
 */
#pragma once

#include "scanning/CardVolume.h"

#include <optional>

// How the wizard is left.
struct OnboardingExit
{
    enum class Kind { offload, skipped, openOrvel, openSettings };
    Kind kind = Kind::openOrvel;
    std::optional<CardVolume> card; // offload only

    static OnboardingExit offload(const CardVolume &card) { return {Kind::offload, card}; }
    static OnboardingExit skipped() { return {Kind::skipped, std::nullopt}; }
    static OnboardingExit openOrvel() { return {Kind::openOrvel, std::nullopt}; }
    static OnboardingExit openSettings() { return {Kind::openSettings, std::nullopt}; }

    // Once kind and presence of a card agree, testing `a.card` covers both sides; two cards match
    // by url, name and uuid.
    friend bool operator==(const OnboardingExit &a, const OnboardingExit &b)
    {
        if (a.kind != b.kind || a.card.has_value() != b.card.has_value())
            return false;
        return !a.card || (a.card->url == b.card->url && a.card->name == b.card->name && a.card->uuid == b.card->uuid);
    }
};
