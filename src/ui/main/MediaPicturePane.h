#pragma once

#include <QImage>
#include <QWidget>

// A picture scaled to fit the pane, centred.
class MediaPicturePane : public QWidget
{
public:
    using QWidget::QWidget;

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
