#pragma once

#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

// Cards are known to the user by their names, and two cards of one name (two cameras' cards left with the label they
// came with) look alike in every list of them.
namespace CardNames {

// What tells `card` apart from the other cards of its name among `cards`: the folder it is mounted at. Empty when no
// other card there has its name.
QString apart(const CardVolume &card, const QList<CardVolume> &cards);

} // namespace CardNames
