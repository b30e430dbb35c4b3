#include "app/media/MediaCounts.h"

#include "engine/OffloadSession.h"

void MediaCounts::update(const OffloadSession *session, DateFilter::Mode dateMode)
{
    QList<MediaPills::Pill> pills;
    Reoffload reoffload;
    qint64 totalBytes = 0;
    if (session) {
        const MediaPills::Counts counts = MediaPills::Counts::of(*session, dateMode);
        pills = MediaPills::make(counts);
        reoffload = {session->reoffloadMode(), session->reoffloadingIDs().size(), session->missingCopiesInView(),
                     MediaPills::showsReoffloadMenu(counts)};
        totalBytes = session->newBytes();
    }
    if (pills != m_pills) {
        m_pills = std::move(pills);
        Q_EMIT pillsChanged();
    }
    if (reoffload != m_reoffload) {
        m_reoffload = reoffload;
        Q_EMIT reoffloadChanged();
    }
    if (totalBytes != m_totalBytes) {
        m_totalBytes = totalBytes;
        Q_EMIT totalBytesChanged();
    }
}
