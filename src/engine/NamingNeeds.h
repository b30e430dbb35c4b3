#pragma once

#include "engine/NamingTemplates.h"

#include <optional>

// Which names the user must give before an offload: a project name when the templates use the project token, a
// camera when they use the camera token. Literal text never counts.
struct NamingNeeds
{
    bool needsProject = false;
    bool needsCamera = false;

    NamingNeeds() = default;
    // Without templates the standard pair decides.
    explicit NamingNeeds(const std::optional<NamingTemplates> &templates);

    friend bool operator==(const NamingNeeds &, const NamingNeeds &) = default;
};
