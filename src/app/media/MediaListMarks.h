#pragma once

#include "app/media/MediaStageItems.h"
#include "app/media/MediaStageTexts.h"
#include "app/media/RunOutcomes.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

class MediaStageHost;
class ShownMediaList;

// What each row and tile of the shown list shows beyond its item: its copy state, its marks (copied again, a short
// clip included, a name waiting for the project), its duration, the ledger's record of its copy, and whether rows
// show thumbnails. They are read from the shown list, the session and the ledger as they are now and never start a
// plan or make the list again, so that the item models may ask while painting; marksChanged says that they may have
// changed while the items did not. Main thread only.
class MediaListMarks : public QObject
{
    Q_OBJECT

public:
    MediaListMarks(const ShownMediaList &list, MediaStageHost &host);

    MediaStageTexts::PlannedRow plannedRow(const PlannedFile &file) const;
    MediaStageItems::Cell cell(const MediaStageItems::Item &item) const;
    // The cells of a whole list, reading the session's state once rather than once per item.
    QList<MediaStageItems::Cell> cells(const QList<MediaStageItems::Item> &items) const;
    std::optional<LedgerEntry> ledgerEntry(const Clip &clip) const;
    bool isReoffloading(const QString &id) const;
    // An offloaded file whose copy is no longer at the destination.
    bool isMissing(const QString &id) const;
    bool showsThumbnailsInRows() const;

    // A verified copy, the file being copied, a mark, a file's copy state or the run's end changed.
    void sessionMarksChanged();

Q_SIGNALS:
    void marksChanged();

private:
    MediaStageItems::CellContext cellContext() const;
    const QHash<QString, LedgerEntry> &entriesByKey(const QString &volumeIdentity) const;
    // What the ended run did with the files it did not copy, taken once per change of the marks.
    const RunOutcomes &outcomes() const;

    const ShownMediaList &m_list;
    MediaStageHost &m_host;
    // The shown card's records by key, taken again on the first look after the ledger or the card changed.
    mutable QHash<QString, LedgerEntry> m_entries;
    mutable QString m_entriesCard;
    mutable bool m_entriesValid = false;
    mutable std::optional<RunOutcomes> m_outcomes;
};
