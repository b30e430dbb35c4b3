#pragma once

#include <QColor>
#include <QList>
#include <QtGlobal>

// A theme colour: 0xRRGGBB in an unsigned 32-bit integer, red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
// Colours stay numbers until they are drawn, so that every derivation is exact and comparable.
using Rgb = quint32;
using RgbList = QList<Rgb>;

// The drawable colour of a value: sRGB, each 8-bit channel divided by 255, at the given opacity.
QColor hexColor(Rgb rgb, qreal opacity = 1.0);
QList<QColor> hexColors(const RgbList &stops);
