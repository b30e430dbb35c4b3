#pragma once

// A window as it is drawn now, offscreen, and where its parts lie in the picture: shared by the tests that read what
// a live switch of the appearance painted.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTransform>
#include <QWidget>

namespace Painted {

// What `window` draws once the events of a change (a switch, a layout) have been delivered.
inline QImage now(QWidget *window)
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The rectangle of `part` in `image`, a picture of `window`, at the picture's pixel scale.
inline QRect inImage(const QImage &image, const QWidget *part, const QWidget *window)
{
    const qreal scale = image.devicePixelRatio();
    return QTransform::fromScale(scale, scale).mapRect(QRect(part->mapTo(window, QPoint(0, 0)), part->size()))
           & image.rect();
}

} // namespace Painted
