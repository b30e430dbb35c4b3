#pragma once

#include <QString>

// The media stage's symbol names (the names the rest of Orvel uses) as names the shared symbol painter can draw:
// the ones it does not know are given as the Material icons that stand for them.
namespace MediaSymbols {

QString drawable(const QString &symbolName);

} // namespace MediaSymbols
