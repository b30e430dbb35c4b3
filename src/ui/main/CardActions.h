#pragma once

#include "scanning/CardRef.h"

class MainWindowModel;
class QMenu;

// The selected card's actions, the same in its actions button and its context menu: "Format Card…" ("Stop
// Formatting" while its last look compares files), "Forget This Card’s History…", a separator and "Eject Card", each
// enabled by the model's state when the menu opens. The items
// only ask the model; the confirmations are the model's. An item is chosen by a click or a fresh key press, never by
// a held key's repeats.
namespace CardActions {

// Replaces the menu's items with the actions of `card` as they stand now. Every item acts on that card alone, also
// after another card took the selection; the menu closes itself, saying so, as soon as the card leaves.
void fill(QMenu &menu, MainWindowModel &model, const CardRef &card);

} // namespace CardActions
