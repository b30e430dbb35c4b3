#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C, a closed terminal) become a signal on the main thread, so
// that Orvel quits through its event loop: a running offload is stopped and every verified copy recorded, as with
// "Quit Orvel". The handler only writes one byte to a socket pair; everything else happens on the main thread. One
// instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
