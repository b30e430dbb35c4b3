#pragma once

#include "scanning/Clip.h"
#include "scanning/FileRules.h"
#include "scanning/SidecarMatcherResult.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Decides which clips of one list are companions of which main clip: a file with the same stem in the same folder,
// Sony's metadata that adds "M01" to the stem, or a GoPro proxy whose "GL" prefix stands for the video's "GX" or
// "GH". Names are compared case-blind and never across folders. Main files are video or photo files that the rules
// do not make proxies or sidecars; everything else may be a companion, a separate audio file too.
namespace SidecarMatcher {

// The clips matched among themselves. When two main files share a stem, the first in `files` takes the companions.
// Companions are listed in ascending relative-path order.
Result match(const QList<Clip> &files, const FileRules &rules);

// Sony's suffix of a stem: its last three characters when they are "M" or "m" and two digits, and the stem has at
// least four characters ("C0001M01" gives "M01"; "M01" alone gives nothing).
std::optional<QString> sonySuffix(QStringView stem);

} // namespace SidecarMatcher
