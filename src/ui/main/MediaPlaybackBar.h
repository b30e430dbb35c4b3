#pragma once

#include <QWidget>

class PreviewPlayback;
class QLabel;
class QSlider;
class QToolButton;

// The bar under a clip or a sound: play or pause, the position, and the time as "0:03 / 0:12". None of it takes the
// keyboard: the window's keys (arrows, Space, K, J, L) work wherever the focus was.
class MediaPlaybackBar : public QWidget
{
public:
    explicit MediaPlaybackBar(QWidget *parent);

    QToolButton *play() const { return m_play; }
    QSlider *slider() const { return m_slider; }
    QLabel *time() const { return m_time; }

    void follow(const PreviewPlayback &playback);

private:
    QToolButton *m_play;
    QSlider *m_slider;
    QLabel *m_time;
};
