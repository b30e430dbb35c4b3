/*
 * Turns symbol names into text and icons drawn with the icon font. glyph looks a name up in a
 * local table first and hands names without an entry to Symbol::glyph; icon paints whatever glyph
 * returns, so both sources give button icons in the same way.
 */
#include "ui/main/OffloadSymbols.h"

#include "ui/theme/Symbol.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace OffloadSymbols {

namespace {

// Code points of the Material Icons font that stand for each symbol.
const QHash<QString, char16_t> &codePoints()
{
    // Built on the first call and shared by later ones. The values are char16_t because glyph
    // turns each into a single QChar, so a code point above 0xFFFF would not fit here.
    static const QHash<QString, char16_t> table{
        {QStringLiteral("info.circle"), 0xe88f},          // info_outline
        {QStringLiteral("checkmark.shield"), 0xe8e8},     // verified_user
        {QStringLiteral("checkmark.shield.fill"), 0xe8e8},
        {QStringLiteral("arrow.down.circle.fill"), 0xe2c4}, // file_download
        {QStringLiteral("xmark.octagon.fill"), 0xe5c9},   // cancel
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002}, // warning
        {QStringLiteral("exclamationmark.triangle"), 0xe002},
        {QStringLiteral("exclamationmark.circle"), 0xe001}, // error_outline
        {QStringLiteral("checkmark.circle.fill"), 0xe86c}, // check_circle
        {QStringLiteral("folder"), 0xe2c7},
        {QStringLiteral("eject.fill"), 0xe8fb},
        {QStringLiteral("clock"), 0xe8b5},                // schedule
        {QStringLiteral("magnifyingglass"), 0xe8b6},      // search
        {QStringLiteral("film"), 0xe02c},                 // movie
        {QStringLiteral("photo"), 0xe410},
        {QStringLiteral("waveform"), 0xe1b8},             // graphic_eq
        {QStringLiteral("doc"), 0xe24d},                  // insert_drive_file
    };
    return table;
}

} // namespace

QString glyph(const QString &symbolName)
{
    const auto found = codePoints().constFind(symbolName);
    if (found == codePoints().constEnd())
        return Symbol::glyph(symbolName);
    return QString(QChar(*found));
}

QIcon icon(const QString &symbolName, const QColor &color, int pixelSize)
{
    // The pixmap is made in device pixels but painted in logical ones: size 16 at ratio 2 gives 32
    // by 32 device pixels, addressed below as 16 by 16. Without an application object the ratio is
    // 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbol::paint(painter, QRectF(0, 0, pixelSize, pixelSize), glyph(symbolName), color, pixelSize);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace OffloadSymbols
