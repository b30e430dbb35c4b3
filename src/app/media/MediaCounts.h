#pragma once

#include "app/media/MediaPills.h"
#include "scanning/DateFilter.h"
#include "scanning/ReoffloadMode.h"

#include <QList>
#include <QObject>

class OffloadSession;

// The counts above the media lists: a pill per kind of new file and for what will not be copied, the re-offload
// menu's facts and the size of what will be copied. Each fact is taken again when the stage's session changes and
// signals only when it changed, so that a count row redraws its pills only for other pills. Main thread only.
class MediaCounts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<MediaPills::Pill> pills READ pills NOTIFY pillsChanged)
    Q_PROPERTY(Reoffload reoffload READ reoffload NOTIFY reoffloadChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY totalBytesChanged)

public:
    // What the re-offload menu shows: the session's mode, the files marked to be copied again, the missing copies it
    // offers to copy again, and whether the menu is on offer at all.
    struct Reoffload
    {
        ReoffloadMode mode = ReoffloadMode::off;
        qint64 reoffloading = 0;
        qint64 missingInView = 0;
        bool shown = false;

        friend bool operator==(const Reoffload &, const Reoffload &) = default;
    };

    using QObject::QObject;

    const QList<MediaPills::Pill> &pills() const { return m_pills; }
    const Reoffload &reoffload() const { return m_reoffload; }
    qint64 totalBytes() const { return m_totalBytes; }

    // Takes the counts from the session as it is now; without a session there are none.
    void update(const OffloadSession *session, DateFilter::Mode dateMode);

Q_SIGNALS:
    void pillsChanged();
    void reoffloadChanged();
    void totalBytesChanged();

private:
    QList<MediaPills::Pill> m_pills;
    Reoffload m_reoffload;
    qint64 m_totalBytes = 0;
};
