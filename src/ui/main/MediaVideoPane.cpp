/*
 * Paints the latest video frame scaled to fit on black. The sink stores each frame and marks it
 * unconverted; painting converts it once and reuses the image for later repaints.
 */
#include "ui/main/MediaVideoPane.h"

#include <QPainter>
#include <QVideoSink>

MediaVideoPane::MediaVideoPane(QWidget *parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    // Painting fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        m_converted = false;
        update();
    });
}

void MediaVideoPane::clear()
{
    m_frame = QVideoFrame();
    m_image = QImage();
    m_converted = true;
    update();
}

void MediaVideoPane::paintEvent(QPaintEvent *)
{
    if (!m_converted) {
        m_image = m_frame.isValid() ? m_frame.toImage() : QImage();
        m_converted = true;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 1920 × 1080 frame in an 800 × 600 pane becomes 800 × 450, with 75 black above and below.
    const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QRectF(rect()).center() - QPointF(shown.width() / 2, shown.height() / 2), shown),
                      m_image);
}
