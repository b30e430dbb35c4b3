#pragma once

#include "app/media/MediaPills.h"
#include "scanning/DateFilter.h"
#include "scanning/ReoffloadMode.h"

#include <QList>
#include <QObject>

class OffloadSession;

// The counts above the media lists: a pill per kind of new file and for what will not be copied, the re-offload
// menu's facts and the size of what will be copied, once the stage has taken the card in. Each fact is taken again when the stage's session changes and
// signals only when it changed, so that a count row redraws its pills only for other pills. Main thread only.
class MediaCounts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<MediaPills::Pill> pills READ pills NOTIFY pillsChanged)
    Q_PROPERTY(Reoffload reoffload READ reoffload NOTIFY reoffloadChanged)
    Q_PROPERTY(Total total READ total NOTIFY totalChanged)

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

    // The size of what will be copied. While the card is scanned, and until the names of its new files are planned,
    // the stage is still taking the card in: the list beside the total is empty or about to change, so the total is
    // not yet told as a figure the user could take for the final one.
    struct Total
    {
        qint64 bytes = 0;
        bool known = true;

        friend bool operator==(const Total &, const Total &) = default;
    };

    using QObject::QObject;

    const QList<MediaPills::Pill> &pills() const { return m_pills; }
    const Reoffload &reoffload() const { return m_reoffload; }
    const Total &total() const { return m_total; }

    // Takes the counts from the session as it is now; without a session there are none. `settling`: the card is
    // scanned, or its new files wait for their names, so the total is not known yet.
    void update(const OffloadSession *session, DateFilter::Mode dateMode, bool settling);

Q_SIGNALS:
    void pillsChanged();
    void reoffloadChanged();
    void totalChanged();

private:
    QList<MediaPills::Pill> m_pills;
    Reoffload m_reoffload;
    Total m_total;
};
