#pragma once

#include "ui/theme/RollingLabel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;
class QToolButton;

// A whole number of seconds below which video clips stay on the card, 0 meaning Off: a slider over 0 to 30, a
// read-out and a stepper over 0 to 60. It reads and writes through the two functions it is given and keeps no value
// of its own; the owner calls refresh() when the value changed elsewhere.
class ShortClipSlider : public QWidget
{
    Q_OBJECT

public:
    using Read = std::function<qint64()>;
    using Write = std::function<void(qint64)>;

    ShortClipSlider(Read read, Write write, QWidget *parent = nullptr);

    void refresh();

    // The slider's position for a number of seconds: capped at its 30-second end.
    static int sliderPosition(qint64 seconds);
    // "Off", or "12 s".
    static QString readout(qint64 seconds);
    // "Off", "1 second", "12 seconds".
    static QString accessibilityValue(qint64 seconds);
    static constexpr qint64 sliderMaximum = 30;
    static constexpr qint64 stepperMaximum = 60;

    QSlider *slider() const { return m_slider; }
    RollingLabel *readoutLabel() const { return m_readout; }
    QToolButton *stepUp() const { return m_up; }
    QToolButton *stepDown() const { return m_down; }

private:
    void step(int by);

    Read m_read;
    Write m_write;
    QSlider *m_slider;
    RollingLabel *m_readout;
    qint64 m_shown = 0; // the seconds the read-out shows
    QToolButton *m_up;
    QToolButton *m_down;
};
