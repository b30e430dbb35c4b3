#pragma once

#include "app/cards/FormatState.h"
#include "engine/OffloadProgress.h"
#include "engine/OffloadSession.h"
#include "engine/OffloadSummary.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// Everything the offload bar shows except the running figures: whether a card's session exists and in which phase,
// what stands in the way of starting, how the run ended, and the card's eject and format state.
struct OffloadBarState
{
    bool hasSession = false;
    QUuid sessionID; // a new value when one session replaces another
    OffloadSession::Phase phase = OffloadSession::Phase::ready;
    qint64 newClipCount = 0;
    std::optional<QString> blocker; // never absent without a session
    std::optional<QDateTime> startedAt;
    std::optional<OffloadSummary> summary;
    bool cardRemoved = false;
    bool hasSelectedCard = false;
    bool isEjecting = false; // an eject runs, of whichever card
    // The card on screen (the session's, else the selected one) is being ejected; why its last eject failed.
    bool ejectingCard = false;
    std::optional<QString> ejectError;
    FormatState formatState;
    std::optional<QString> destinationPath;
    // The names a start would copy with are still being planned for this card: nothing to start yet.
    bool planPending = false;
    // Counts the changes to what the bar shows that the user did not make: another card's session on screen (an
    // arrival, a scan ending) or what the card holds judged again.
    quint64 unpromptedChanges = 0;

    // "Offload Files", "Offload 1 File", "Offload 1250 Files".
    QString readyTitle() const;
    // The run finished cleanly: at least one copy, nothing failed, not cancelled.
    bool arrived() const;
    // The wagon strip's inputs for the latest progress.
    double stripProgress(const OffloadProgress &progress) const;
    bool stripStopped() const;

    friend bool operator==(const OffloadBarState &, const OffloadBarState &) = default;
};
