#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// The player's frames, drawn with QPainter: QVideoWidget needs a graphics card's help (OpenGL or Vulkan) and stays black
// on a computer without one (a virtual machine, a remote desktop). A frame is turned into a picture only when the pane
// is painted, so frames that arrive faster than the screen draws cost nothing.
class MediaVideoPane : public QWidget
{
public:
    explicit MediaVideoPane(QWidget *parent);

    QVideoSink *sink() const { return m_sink; }
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
    QImage m_image;
    bool m_converted = true;
};
