#pragma once

#include "scanning/Clip.h"
#include "scanning/FileRole.h"

#include <QString>

#include <optional>

// One planned copy: a clip of the card and where it goes below the destination root.
struct PlannedFile
{
    Clip clip;
    QString folder;   // relative to the destination root, levels joined by "/"; empty for the root itself
    QString fileName; // its extension in lower case
    std::optional<QString> sidecarOf; // a matched companion: its main file's name on the card
    FileRole role = FileRole::main;
    std::optional<QString> sortFolder; // the format, "Proxies" or "Sidecars" level the planner added, if any

    const QString &id() const { return clip.relativePath; }
    // The copy's path below the destination root.
    QString relativePath() const { return folder.isEmpty() ? fileName : folder + u'/' + fileName; }

    friend bool operator==(const PlannedFile &, const PlannedFile &) = default;
};
