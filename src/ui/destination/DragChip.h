#pragma once

#include <QPixmap>
#include <QString>

class QMimeData;
class QWidget;

// The capsule that follows the pointer while a level, a piece of a level or a token is dragged, and the start of
// such a drag.
namespace DragChip {

QPixmap pixmap(const QString &text, const QString &symbol, bool dark, qreal devicePixelRatio);

// Runs a drag of `payloadText` from `source`; returns when it ends. While it runs, the layout panel holds back
// rebuilding its rows, so that the widget the drag started from stays alive.
void run(QWidget *source, const QString &payloadText, const QString &chipText, const QString &symbol, bool dark);

// A drag of ours is running.
bool active();

} // namespace DragChip
