#pragma once

#include "scanning/Clip.h"
#include "scanning/FileRole.h"
#include "scanning/FileRules.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Which clips of a card are companions (proxies, sidecars, a separate audio file) of which main clip. The matching
// itself belongs to the engine (SidecarMatcher::match); the scanning code that lets companions follow their main clip
// is handed that function as a MatchFunction, since scanning cannot depend on the engine.
namespace SidecarMatcher {

struct Sidecar
{
    Clip file;
    QString suffix; // what the companion's name carries beyond its main file's stem ("M01"), as written; else empty
    FileRole role;  // by the companion's own extension

    friend bool operator==(const Sidecar &, const Sidecar &) = default;
};

struct Result
{
    QHash<QString, QList<Sidecar>> sidecars; // main clip id to its companions; no entry when it has none
    QHash<QString, QString> primaryOf;       // companion id to its main clip id

    friend bool operator==(const Result &, const Result &) = default;
};

// Matches the clips among themselves under the user's proxy and sidecar extensions; the order of the clips decides
// ties between main files.
using MatchFunction = std::function<Result(const QList<Clip> &, const FileRules &)>;

} // namespace SidecarMatcher
