/*
 * Answers what the rows and tiles show beyond their item by reading the shown list's session at
 * the time of the call. Two costly lookups are held: the card's ledger records and the run's
 * outcomes. The ledger's signal drops the first and sessionMarksChanged() the second, and each is
 * fetched again by the next reader. Both routes end in marksChanged, on which views ask again.
 */
#include "app/media/MediaListMarks.h"

#include "app/media/MediaStageHost.h"
#include "app/media/ShownMediaList.h"
#include "engine/OffloadSession.h"
#include "scanning/Ledger.h"
#include "stores/AppSettings.h"

MediaListMarks::MediaListMarks(const ShownMediaList &list, MediaStageHost &host) : m_list(list), m_host(host)
{
    connect(&host.settings(), &AppSettings::showListThumbnailsChanged, this, &MediaListMarks::marksChanged);
    // The flag falls before the signal, so that a slot asking for an entry at once gets the new
    // records.
    connect(&host.ledger(), &Ledger::entriesChanged, this, [this] {
        m_entriesValid = false;
        Q_EMIT marksChanged();
    });
}

bool MediaListMarks::isReoffloading(const QString &id) const
{
    const std::shared_ptr<OffloadSession> &session = m_list.session();
    return session && session->reoffloadingIDs().contains(id);
}

bool MediaListMarks::isMissing(const QString &id) const
{
    const std::shared_ptr<OffloadSession> &session = m_list.session();
    return session && session->missingIDs().contains(id);
}

bool MediaListMarks::showsThumbnailsInRows() const
{
    return m_host.settings().showListThumbnails();
}

// Without a session the row holds its item and otherwise default marks.
MediaStageTexts::PlannedRow MediaListMarks::plannedRow(const PlannedFile &file) const
{
    MediaStageTexts::PlannedRow row;
    row.item = file;
    const std::shared_ptr<OffloadSession> &session = m_list.session();
    if (!session)
        return row;
    const QString &id = file.id();
    row.isPlaceholder = m_list.placeholderNames();
    row.isActive = session->phase() == OffloadSession::Phase::running && session->progress().currentID == id;
    row.isVerified = session->verifiedIDs().contains(id);
    row.isReoffload = session->reoffloadingIDs().contains(id);
    row.duration = session->duration(file.clip);
    // A short clip that is absent from the skipped ones was included by choice.
    row.isIncludedShort = session->isShortClip(file.clip) && !session->skippedShort().ids.contains(id);
    row.notCopied = outcomes().notCopied(id);
    return row;
}

void MediaListMarks::sessionMarksChanged()
{
    // The held outcomes carry no key of their session, unlike the ledger records with their card,
    // so a change of session has to come through here too.
    m_outcomes.reset();
    Q_EMIT marksChanged();
}

const RunOutcomes &MediaListMarks::outcomes() const
{
    if (!m_outcomes) {
        const std::shared_ptr<OffloadSession> &session = m_list.session();
        m_outcomes = session ? RunOutcomes::of(*session) : RunOutcomes();
    }
    return *m_outcomes;
}

// The context points at the session and at the held outcomes, so it must not outlive the call that
// uses it.
MediaStageItems::CellContext MediaListMarks::cellContext() const
{
    MediaStageItems::CellContext context;
    context.scope = m_list.shownScope();
    const std::shared_ptr<OffloadSession> &session = m_list.session();
    if (!session)
        return context;
    context.session = session.get();
    context.missingIDs = session->missingIDs();
    context.placeholderNames = m_list.placeholderNames();
    context.ledgerEntry = [this](const Clip &clip) { return ledgerEntry(clip); };
    context.verifiedIDs = session->verifiedIDs();
    context.running = session->phase() == OffloadSession::Phase::running;
    context.progress = session->progress();
    context.reoffloadingIDs = session->reoffloadingIDs();
    context.skippedShortIDs = session->skippedShort().ids;
    context.outcomes = &outcomes();
    return context;
}

MediaStageItems::Cell MediaListMarks::cell(const MediaStageItems::Item &item) const
{
    return MediaStageItems::cell(item, cellContext());
}

QList<MediaStageItems::Cell> MediaListMarks::cells(const QList<MediaStageItems::Item> &items) const
{
    // One context serves the whole list: 500 items copy the session's sets of identifiers once,
    // not 500 times.
    const MediaStageItems::CellContext context = cellContext();
    QList<MediaStageItems::Cell> cells;
    cells.reserve(items.size());
    for (const MediaStageItems::Item &item : items)
        cells.append(MediaStageItems::cell(item, context));
    return cells;
}

// The reference stays good until the next call, which may replace the records when the card
// differs or the ledger has changed.
const QHash<QString, LedgerEntry> &MediaListMarks::entriesByKey(const QString &volumeIdentity) const
{
    if (!m_entriesValid || m_entriesCard != volumeIdentity) {
        m_entries = m_host.ledger().entriesByKey(volumeIdentity);
        m_entriesCard = volumeIdentity;
        m_entriesValid = true;
    }
    return m_entries;
}

std::optional<LedgerEntry> MediaListMarks::ledgerEntry(const Clip &clip) const
{
    const std::shared_ptr<OffloadSession> &session = m_list.session();
    if (!session)
        return std::nullopt;
    const QString &card = session->card().volumeIdentity();
    const QHash<QString, LedgerEntry> &entries = entriesByKey(card);
    // Records are keyed per card, so the clip's key is made with the same volume identity the
    // records were fetched for.
    const auto found = entries.constFind(clip.ledgerKey(card));
    if (found == entries.cend())
        return std::nullopt;
    return *found;
}
