#pragma once

#include "scanning/Clip.h"

#include <QList>
#include <QStringList>

// The identities of clips, in order: what most scanning assertions compare.
inline QStringList relativePathsOf(const QList<Clip> &clips)
{
    QStringList paths;
    for (const Clip &clip : clips)
        paths << clip.relativePath;
    return paths;
}
