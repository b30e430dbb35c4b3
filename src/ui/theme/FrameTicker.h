#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class FrameClock;

// Something that moves frame by frame while it is subscribed to a ticker.
class FrameClient
{
public:
    virtual ~FrameClient() = default;
    // One display frame at clock time `now`.
    virtual void frame(double now) = 0;
    // Reduced motion came on: go to the final state at once.
    virtual void finishNow() = 0;
    // The ticker is going away; the client is no longer subscribed.
    virtual void tickerGone() {}
};

// The one frame source of a theme environment. It runs only while a client is subscribed, so an idle window costs
// nothing; every client of a frame sees the same clock time.
class FrameTicker : public QObject
{
    Q_OBJECT

public:
    // Automatic tickers drive themselves with a timer at the display rate; manual ones tick only when told (tests,
    // renders at a fixed moment).
    enum class Mode { automatic, manual };

    FrameTicker(const FrameClock &clock, Mode mode, QObject *parent = nullptr);
    ~FrameTicker() override;

    double now() const;
    void subscribe(FrameClient *client);
    void unsubscribe(FrameClient *client);
    bool isSubscribed(const FrameClient *client) const { return m_clients.contains(client); }
    // Something animates: frames are being delivered.
    bool isRunning() const { return !m_clients.isEmpty(); }
    int clientCount() const { return int(m_clients.size()); }

    // One frame to every subscribed client.
    void tick();
    // Every client goes to its final state.
    void finishAll();

    static constexpr int frameIntervalMs = 16;

private:
    const FrameClock &m_clock;
    Mode m_mode;
    QTimer m_timer;
    QList<FrameClient *> m_clients;
};
