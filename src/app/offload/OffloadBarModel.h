#pragma once

#include "app/offload/OffloadBarState.h"
#include "engine/OffloadProgress.h"

#include <QObject>

// What the offload bar observes and asks: its state, the running figures (already thinned out to what a window can
// show), and the requests of its buttons. The bar only reads it and calls its requests; OffloadBarFeed fills it from
// the application model and answers the requests, and tests drive it by hand.
class OffloadBarModel : public QObject
{
    Q_OBJECT

public:
    explicit OffloadBarModel(QObject *parent = nullptr);

    const OffloadBarState &state() const { return m_state; }
    void setState(const OffloadBarState &state);
    const OffloadProgress &progress() const { return m_progress; }
    void setProgress(const OffloadProgress &progress);

    // The bar's requests; each only signals. A start names the session the bar showed when it was pressed.
    void start(const QUuid &sessionID) { Q_EMIT startRequested(sessionID); }
    void cancel() { Q_EMIT cancelRequested(); }
    void finish() { Q_EMIT finishRequested(); }
    void eject() { Q_EMIT ejectRequested(); }
    void showCopies() { Q_EMIT showCopiesRequested(); }
    // Stops the last re-check before the shown card is erased, while it still compares.
    void stopFormatCheck() { Q_EMIT stopFormatCheckRequested(); }

Q_SIGNALS:
    void stateChanged();
    void progressChanged();
    void startRequested(const QUuid &sessionID);
    void cancelRequested();
    void finishRequested();
    void ejectRequested();
    void showCopiesRequested();
    void stopFormatCheckRequested();

private:
    OffloadBarState m_state;
    OffloadProgress m_progress;
};
