#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The symbols of the offload bar and the recent offloads, by the names the rest of Orvel uses ("info.circle",
// "checkmark.shield", "eject.fill" …), as glyphs of the Material Icons font.
namespace OffloadSymbols {

// The text that draws the symbol with Symbol::font(): one code point of the icon font.
QString glyph(const QString &symbolName);
// The symbol as a small icon for a button, in `color`.
QIcon icon(const QString &symbolName, const QColor &color, int pixelSize = 16);

} // namespace OffloadSymbols
