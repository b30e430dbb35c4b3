/*
 * Holds one image and paints it centred, shrunk to fit the pane but not enlarged.
 */
#include "ui/main/MediaPicturePane.h"

#include <QPainter>

void MediaPicturePane::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void MediaPicturePane::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A 400x300 image in an 800x600 pane would fit at 800x600, so it keeps its 400x300.
    const QSizeF shown = fitted.width() > m_image.width() ? QSizeF(m_image.size()) : fitted;
    painter.drawImage(QRectF(rect().center() - QPointF(shown.width() / 2, shown.height() / 2), shown), m_image);
}
