/*
 * Takes the pills, the re-offload facts and the total from the session, then compares each with
 * the value held. Without a session the empty defaults go through the same comparison, which
 * clears an earlier card's figures.
 */
#include "app/media/MediaCounts.h"

#include "engine/OffloadSession.h"
#include "scanning/ClipCounts.h"

void MediaCounts::update(const OffloadSession *session, DateFilter::Mode dateMode, bool settling)
{
    QList<MediaPills::Pill> pills;
    Reoffload reoffload;
    Total total{0, !settling};
    if (session) {
        const MediaPills::Counts counts = MediaPills::Counts::of(*session, dateMode);
        pills = MediaPills::make(counts);
        const qint64 missingInView =
            ClipCounts::inCategories(session->inventory().missing, session->includedCategories());
        reoffload = {session->reoffloadMode(), session->reoffloadingIDs().size(), missingInView,
                     MediaPills::showsReoffloadMenu(counts)};
        total.bytes = ClipCounts::bytes(session->newClips());
    }
    // A slot on pillsChanged still reads the earlier re-offload facts and total, as those are
    // stored further down.
    if (pills != m_pills) {
        m_pills = std::move(pills);
        Q_EMIT pillsChanged();
    }
    if (reoffload != m_reoffload) {
        m_reoffload = reoffload;
        Q_EMIT reoffloadChanged();
    }
    if (total != m_total) {
        m_total = total;
        Q_EMIT totalChanged();
    }
}
