#pragma once

#include "engine/PlannedFile.h"

#include <QString>

// Planned files as the planner would make them, for tree and row tests.
inline PlannedFile planned(const QString &folder, const QString &cardPath, FileRole role = FileRole::main,
                           std::optional<QString> sortFolder = std::nullopt)
{
    PlannedFile file;
    file.clip.url = QStringLiteral("/media/card/") + cardPath;
    file.clip.relativePath = cardPath;
    file.clip.size = 1000;
    file.folder = folder;
    const qsizetype slash = cardPath.lastIndexOf(u'/');
    file.fileName = slash < 0 ? cardPath : cardPath.mid(slash + 1);
    file.role = role;
    file.sortFolder = std::move(sortFolder);
    return file;
}
