#pragma once

#include "engine/OffloadProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// Thins out a running offload's progress to what a window can show: the copy reports after every chunk, hundreds of
// times a second on a fast disk; this hands on at most one snapshot per interval (about 30 a second), always the
// latest, and nothing when it did not change. The first change after a quiet spell goes out at once. A main-thread
// object.
class ProgressCoalescer : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultInterval{33};

    explicit ProgressCoalescer(QObject *parent = nullptr);

    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    // A new snapshot from the copy.
    void push(const OffloadProgress &progress);
    // Hands on a snapshot still held back, at once: before the run's end is shown, for instance.
    void flush();
    // Forgets what was handed on, so that the next snapshot goes out even when it equals the last one.
    void reset(const OffloadProgress &progress);

    const OffloadProgress &delivered() const { return m_delivered; }

Q_SIGNALS:
    void progress(const OffloadProgress &progress);

private:
    void deliver();

    std::chrono::milliseconds m_interval = defaultInterval;
    OffloadProgress m_pending;
    OffloadProgress m_delivered;
    QElapsedTimer m_sinceDelivery;
    QTimer m_timer;
};
