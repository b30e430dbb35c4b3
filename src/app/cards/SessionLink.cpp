/*
 * Ties a session's signals to three callbacks with a bare QObject as the connections' context, so
 * destroying the returned object cuts them all while the session may live on.
 */
#include "app/cards/SessionLink.h"

#include "engine/OffloadSession.h"

namespace SessionLink {

std::unique_ptr<QObject> follow(OffloadSession &session, Follow follow)
{
    auto link = std::make_unique<QObject>();
    OffloadSession *s = &session;
    // Two of these signals are connected again below; Qt calls slots in connection order, so
    // changed runs before typed or started.
    for (auto signal :
         {&OffloadSession::phaseChanged, &OffloadSession::newClipsChanged, &OffloadSession::projectInputChanged,
          &OffloadSession::cameraIDChanged, &OffloadSession::summaryChanged, &OffloadSession::cardRemovedChanged,
          &OffloadSession::missingCopyCountChanged, &OffloadSession::skippedShortChanged,
          &OffloadSession::outsideDatesCountChanged, &OffloadSession::reoffloadModeChanged,
          &OffloadSession::reoffloadingIDsChanged, &OffloadSession::includedCategoriesChanged,
          &OffloadSession::inventoryChanged})
        QObject::connect(s, signal, link.get(), follow.changed);
    // Installing a session primes its project before it is followed, so only the user's own edits arrive here.
    QObject::connect(s, &OffloadSession::projectInputChanged, link.get(), follow.typed);
    // Runs for each phase change that finds the session out of ready, so one run can call started
    // more than once.
    QObject::connect(s, &OffloadSession::phaseChanged, link.get(), [s, started = follow.started] {
        if (s->phase() != OffloadSession::Phase::ready)
            started();
    });
    return link;
}

} // namespace SessionLink
