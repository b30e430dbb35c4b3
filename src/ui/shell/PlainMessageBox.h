#pragma once

#include <QMessageBox>

// A message box whose title and message are shown as plain text. QMessageBox guesses rich text for its labels, and the
// informative label ignores setTextFormat(): a card named "<b>A</b>" would otherwise be drawn bold. Card names, paths
// and system messages reach these texts, so both labels are pinned to plain text.
namespace PlainMessageBox {

// A new box, not shown, deleted when closed.
QMessageBox *create(QMessageBox::Icon icon, const QString &title, const QString &message, QWidget *parent);
// Gives a box made by create() new texts, plain text still.
void setTexts(QMessageBox *box, QMessageBox::Icon icon, const QString &title, const QString &message);

} // namespace PlainMessageBox
