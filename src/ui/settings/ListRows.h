#pragma once

#include <QLineEdit>
#include <QString>

class QWidget;

// Pieces of the rows of the list tabs.
namespace ListRows {

// A plain, borderless field that writes every keystroke through `edited`. Return ends the edit, as in a list's own
// cells: what was typed stays, and the keys go back to the list the field's row is in.
QLineEdit *plainField(QWidget *parent, const QString &placeholder, const QString &accessibleName);
// Shows the stored text without disturbing a field that already holds it (the field being typed in keeps its
// cursor and focus).
void show(QLineEdit *field, const QString &stored);
// "The title" over "the caption", the tabs' heading.
QWidget *title(QWidget *parent, const QString &title, const QString &caption);
// The empty state of a list: a symbol, a title and a description, centred.
QWidget *emptyState(QWidget *parent, const QString &symbol, const QString &title, const QString &description);

} // namespace ListRows
