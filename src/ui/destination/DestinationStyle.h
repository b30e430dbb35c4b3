#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Small pieces shared by the destination views: the caption-2 text, home folders written with a tilde, and names made
// safe for tooltips (which Qt would read as rich text).
namespace DestinationStyle {

QFont caption2(QFont::Weight weight = QFont::Normal);
QFont monospacedCaption();
// The path with the user's home folder written "~" (only where a whole path component follows).
QString tildePath(const QString &path, const QString &home);
QString tildePath(const QString &path);

} // namespace DestinationStyle
