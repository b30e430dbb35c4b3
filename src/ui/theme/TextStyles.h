#pragma once

#include <QFont>

// The text styles of Orvel's shared components, in logical pixels so that sizes match the design at any scale.
namespace TextStyles {

QFont body(QFont::Weight weight = QFont::Normal);     // 13 px
QFont callout(QFont::Weight weight = QFont::Normal);  // 12 px
QFont headline();                                     // 13 px semibold
QFont caption(QFont::Weight weight = QFont::Normal);  // 10 px
QFont sized(qreal pixelSize, QFont::Weight weight);

} // namespace TextStyles
