/*
 * Reads the clock once per tick and hands that time to the subscribed clients. In automatic mode a
 * timer drives the ticks from the first subscription until the last client leaves. Clients are
 * plain pointers that the ticker does not own, so each must unsubscribe before it is destroyed.
 */
#include "ui/theme/FrameTicker.h"

#include "ui/theme/FrameClock.h"

FrameTicker::FrameTicker(const FrameClock &clock, Mode mode, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_mode(mode)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FrameTicker::tick);
}

FrameTicker::~FrameTicker()
{
    // The list is emptied first, so isSubscribed() already answers false while tickerGone() runs.
    const QList<FrameClient *> clients = std::exchange(m_clients, {});
    for (FrameClient *client : clients)
        client->tickerGone();
}

double FrameTicker::now() const
{
    return m_clock.now();
}

void FrameTicker::subscribe(FrameClient *client)
{
    if (!client || m_clients.contains(client))
        return;
    m_clients.append(client);
    if (m_mode == Mode::automatic && !m_timer.isActive())
        m_timer.start();
}

void FrameTicker::unsubscribe(FrameClient *client)
{
    m_clients.removeOne(client);
    if (m_clients.isEmpty())
        m_timer.stop();
}

void FrameTicker::tick()
{
    const double time = now();
    // A client may unsubscribe itself or others, or subscribe new ones, during its frame.
    const QList<FrameClient *> clients = m_clients;
    // The loop walks the copy but checks the live list: a client removed midway is not called, and
    // one added midway waits for the next tick.
    for (FrameClient *client : clients)
        if (m_clients.contains(client))
            client->frame(time);
    if (m_clients.isEmpty())
        m_timer.stop();
}

void FrameTicker::finishAll()
{
    const QList<FrameClient *> clients = m_clients;
    // Clients stay subscribed after this unless their finishNow() unsubscribes them.
    for (FrameClient *client : clients)
        if (m_clients.contains(client))
            client->finishNow();
    if (m_clients.isEmpty())
        m_timer.stop();
}
