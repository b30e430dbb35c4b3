#pragma once

#include "scanning/Clip.h"

#include <QList>
#include <QStringList>

#include <cctype>
#include <string>

// The identities of clips, in order: what most scanning assertions compare.
inline QStringList relativePathsOf(const QList<Clip> &clips)
{
    QStringList paths;
    for (const Clip &clip : clips)
        paths << clip.relativePath;
    return paths;
}

// A table row's description as a test name: gtest allows only letters, digits and underscores.
inline std::string testNameOf(const char *description)
{
    std::string name = description;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}
