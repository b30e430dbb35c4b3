#pragma once

#include "app/media/ClipSelection.h"

#include <QStringList>

class MediaSelection;
class QPoint;
class QWidget;

// What the media stage's rows (ClipsListView) and grid (MediaStageGrid) take alike from the user, all of it going to
// the stage's selection: the modifier of a click, the keys they share, a file's context menu and the same choices as
// the actions assistive technologies offer on a row or a tile.
namespace MediaListInput {

ClipSelection::Modifier modifierOf(Qt::KeyboardModifiers modifiers);
// Space previews, the arrows move the focus (`rowStride` items for up and down), Escape clears. False for any other
// key.
bool navigate(MediaSelection &selection, int key, int rowStride);
// The context menu of an item of the shown list, at `globalPosition`.
void showMenu(MediaSelection &selection, const QString &id, const QPoint &globalPosition, QWidget *parent);
// The titles of an item's context menu, and running the one named: looked up again when asked, since the choices an
// item offers change with the session.
QStringList actionNames(const MediaSelection &selection, const QString &id);
void doAction(MediaSelection &selection, const QString &id, const QString &name);

} // namespace MediaListInput
