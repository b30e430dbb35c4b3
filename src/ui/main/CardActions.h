#pragma once

class MainWindowModel;
class QMenu;

// The selected card's actions, the same in its actions button and its context menu: "Format Card…", "Forget This
// Card’s History…", a separator and "Eject Card", each enabled by the model's state when the menu opens. The items
// only ask the model; the confirmations are the model's.
namespace CardActions {

// Replaces the menu's items with the card actions as they stand now.
void fill(QMenu &menu, MainWindowModel &model);

} // namespace CardActions
