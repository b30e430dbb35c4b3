#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

// Small pieces shared by the destination views: the system's warning colours, the caption-2 text, symbols as
// pictures, home folders written with a tilde, and names made safe for tooltips (which Qt would read as rich text).
namespace DestinationStyle {

QColor red(bool dark);
QColor orange(bool dark);
QFont caption2(QFont::Weight weight = QFont::Normal);
QFont monospacedCaption();
// A symbol drawn at `pixelSize` logical pixels for the given device pixel ratio.
QPixmap symbol(const QString &name, const QColor &color, qreal pixelSize, qreal devicePixelRatio = 1.0);
// The path with the user's home folder written "~" (only where a whole path component follows).
QString tildePath(const QString &path, const QString &home);
QString tildePath(const QString &path);
// A tooltip that shows `text` as typed: escaped, in a rich-text wrapper so that Qt never guesses.
QString plainTooltip(const QString &text);

} // namespace DestinationStyle
