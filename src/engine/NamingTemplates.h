#pragma once

#include "engine/NamingTemplate.h"

#include <QList>
#include <QString>

#include <optional>

// The pair the planner works with: the chain of folders below the destination and the name of each file.
struct NamingTemplates
{
    NamingTemplate folder; // kind folder
    NamingTemplate file;   // kind file

    // Parses both texts; none when either has an error. Callers that show the problems call parse themselves.
    static std::optional<NamingTemplates> make(const QString &folderText, const QString &fileText);

    // "{date}/{project}" and "{date}_{project}_{seq}": what stands in when no valid pair of the user's is at hand.
    static const NamingTemplates &standard();

    friend bool operator==(const NamingTemplates &, const NamingTemplates &) = default;
};

// A ready-made pair the naming settings offer; identified by its name.
struct NamingPreset
{
    QString name;
    QString folder;
    QString file;

    // The six built-in pairs, in the order the menu lists them.
    static const QList<NamingPreset> &all();

    friend bool operator==(const NamingPreset &, const NamingPreset &) = default;
};
