/*
 * Holds the state of one card's offload: what is on the card, which of it the user wants copied,
 * and how the run is going. While the session is ready, changes to the inventory or a selection
 * setting recompute the files to copy in refreshFiles(). start() freezes that selection, moves the
 * phase to running and hands the job to a worker, whose results come back through
 * applyVerifiedCopies(), applyProgress() and applyEnd(). The last of these moves the phase to
 * finished, and start() accepts nothing but a ready session, so a session runs once.
 */
#include "engine/OffloadSession.h"

#include "engine/SessionRun.h"
#include "engine/SidecarMatcher.h"
#include "platform/DeviceWork.h"
#include "platform/SetAndSignal.h"
#include "scanning/OffloadSelection.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimeZone>

#include <cmath>

namespace {

QSet<QString> idsOf(const QList<Clip> &clips)
{
    QSet<QString> ids;
    ids.reserve(clips.size());
    for (const Clip &clip : clips)
        ids.insert(clip.relativePath);
    return ids;
}

QHash<QString, Clip> clipsByID(const CardInventory &inventory)
{
    QHash<QString, Clip> clips;
    // A path found in more than one list keeps the clip of the last one: missing goes over
    // offloaded, and offloaded over new.
    for (const QList<Clip> *list : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        for (const Clip &clip : *list)
            clips.insert(clip.relativePath, clip);
    return clips;
}

} // namespace

// The session has to be owned by a shared pointer, because start() calls shared_from_this().
std::shared_ptr<OffloadSession> OffloadSession::create(const CardVolume &card, const CardInventory &inventory,
                                                       const Durations &durations)
{
    // The copy task may hold the last reference; deleteLater keeps the deletion on the session's own thread. While
    // the application goes down, the last reference can be a posted call being discarded on that very thread, and
    // posting from there would wait on the lock the discarding holds.
    return std::shared_ptr<OffloadSession>(new OffloadSession(card, inventory, durations), [](OffloadSession *session) {
        if (QCoreApplication::closingDown() && QThread::currentThread() == session->thread())
            delete session;
        else
            session->deleteLater();
    });
}

OffloadSession::OffloadSession(const CardVolume &card, const CardInventory &inventory, const Durations &durations)
    : m_id(QUuid::createUuid()),
      m_card(card),
      m_inventory(inventory),
      m_missingIDs(idsOf(inventory.missing)),
      m_offloadedIDs(idsOf(inventory.offloaded)),
      m_clipsByID(clipsByID(inventory)),
      m_durations(durations),
      m_reoffloadMode(ReoffloadMode::off),
      m_shortRule{false, 5.0},
      m_fileRules(FileRules::standard()),
      m_dateFilter(DateFilter::anyDate())
{
    // All categories are put in before the first refresh, so the session opens with the selection
    // for every kind of media.
    for (MediaCategory category : MediaCategory::allCases())
        m_includedCategories.insert(category);
    refreshFiles();
}

OffloadSession::~OffloadSession() = default;

// Ignored during a run. In a finished session the inventory is replaced, but the selection stays,
// since refreshFiles() then does nothing.
void OffloadSession::setInventory(const CardInventory &inventory)
{
    if (m_phase == Phase::running || m_inventory == inventory)
        return;
    m_inventory = inventory;
    // The lookups are rebuilt before the signal, so a slot that calls clip() or isShortClip()
    // already gets answers for the new inventory.
    m_missingIDs = idsOf(inventory.missing);
    m_offloadedIDs = idsOf(inventory.offloaded);
    m_clipsByID = clipsByID(inventory);
    Q_EMIT inventoryChanged();
    refreshFiles();
}

// Rewrites the absolute paths after the card shows up at another place. Relative paths do not
// change, so the IDs, durations and user choices that are filed by them remain valid.
void OffloadSession::moveTo(const CardVolume &card)
{
    if (m_phase == Phase::running || m_card == card)
        return;
    // The slash at the end keeps a sibling from matching: with the card at "/media/A",
    // "/media/A/x.mp4" is moved and "/media/AB/x.mp4" is not.
    const QString from = m_card.url + u'/';
    const auto move = [&](Clip &clip) {
        if (clip.url.startsWith(from))
            clip.url = card.url + u'/' + clip.url.mid(from.size());
    };
    const auto moved = [&](QList<Clip> &clips) {
        for (Clip &clip : clips)
            move(clip);
    };
    m_card = card;
    CardInventory inventory = m_inventory;
    for (QList<Clip> *clips : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        moved(*clips);
    // A finished run keeps the selection it ran, read at the card's new place too.
    QList<Clip> newClips = m_newClips;
    moved(newClips);
    ShortClipSkip skipped = m_skippedShort;
    moved(skipped.clips);
    // The plan is changed in place, so its signal has to be sent by hand further down, once
    // everything has been moved.
    if (m_plan)
        for (PlannedFile &planned : *m_plan)
            move(planned.clip);
    setInventory(inventory);
    // In a finished session setInventory() leaves the selection alone, so these two assignments
    // are what brings it to the new place.
    setAndSignal(*this, m_newClips, newClips, &OffloadSession::newClipsChanged);
    setAndSignal(*this, m_skippedShort, skipped, &OffloadSession::skippedShortChanged);
    if (m_plan)
        Q_EMIT planChanged();
}

// The equality check spares a recomputation and keeps a slot that writes the same value back from
// looping. The signal goes out before the refresh, so its slots still see the old file selection.
// The other setters that end in refreshFiles() work the same way; outside the ready phase they
// store the value without touching the selection.
void OffloadSession::setIncludedCategories(const QSet<MediaCategory> &categories)
{
    if (m_includedCategories == categories)
        return;
    m_includedCategories = categories;
    Q_EMIT includedCategoriesChanged();
    refreshFiles();
}

void OffloadSession::setReoffloadMode(ReoffloadMode mode)
{
    if (m_reoffloadMode == mode)
        return;
    m_reoffloadMode = mode;
    Q_EMIT reoffloadModeChanged();
    refreshFiles();
}

void OffloadSession::setReoffloadIDs(const QSet<QString> &ids)
{
    if (m_reoffloadIDs == ids)
        return;
    m_reoffloadIDs = ids;
    Q_EMIT reoffloadIDsChanged();
    refreshFiles();
}

void OffloadSession::setShortRule(const ShortClipRule &rule)
{
    if (m_shortRule == rule)
        return;
    m_shortRule = rule;
    Q_EMIT shortRuleChanged();
    refreshFiles();
}

void OffloadSession::setFileRules(const FileRules &rules)
{
    if (m_fileRules == rules)
        return;
    m_fileRules = rules;
    Q_EMIT fileRulesChanged();
    refreshFiles();
}

void OffloadSession::setDateFilter(const DateFilter &filter)
{
    if (m_dateFilter == filter)
        return;
    m_dateFilter = filter;
    Q_EMIT dateFilterChanged();
    refreshFiles();
}

void OffloadSession::setIncludedShortIDs(const QSet<QString> &ids)
{
    if (m_includedShortIDs == ids)
        return;
    m_includedShortIDs = ids;
    Q_EMIT includedShortIDsChanged();
    refreshFiles();
}

void OffloadSession::setIncludeAllShort(bool includeAll)
{
    if (m_includeAllShort == includeAll)
        return;
    m_includeAllShort = includeAll;
    Q_EMIT includeAllShortChanged();
    refreshFiles();
}

// The project does not decide which files are copied, so nothing is refreshed; the same holds for
// the camera and the removed flag.
void OffloadSession::setProjectInput(const QString &project)
{
    if (m_projectInput == project)
        return;
    m_projectInput = project;
    Q_EMIT projectInputChanged();
}

void OffloadSession::setCameraID(const std::optional<QUuid> &camera)
{
    if (m_cameraID == camera)
        return;
    m_cameraID = camera;
    Q_EMIT cameraIDChanged();
}

void OffloadSession::setCardRemoved(bool removed)
{
    if (m_cardRemoved == removed)
        return;
    m_cardRemoved = removed;
    Q_EMIT cardRemovedChanged();
}

void OffloadSession::refreshFiles()
{
    // A running or finished session keeps the selection it was started with.
    if (m_phase != Phase::ready)
        return;
    // Computed from scratch out of the whole state, with the present time and the system time zone
    // read anew at each refresh.
    const OffloadSelection selection = OffloadSelection::make(
        m_inventory, m_includedCategories, m_reoffloadMode, m_reoffloadIDs, m_shortRule, m_durations,
        m_includedShortIDs, m_includeAllShort, m_fileRules, m_dateFilter, QDateTime::currentDateTime(),
        QTimeZone::systemTimeZone(), &SidecarMatcher::match);
    // The results are stored one after another, so a slot on an early signal may still read old
    // values of the later fields.
    setAndSignal(*this, m_newClips, selection.toCopy, &OffloadSession::newClipsChanged);
    setAndSignal(*this, m_outsideDatesCount, selection.outsideDates, &OffloadSession::outsideDatesCountChanged);
    setAndSignal(*this, m_skippedShort, selection.skippedShort, &OffloadSession::skippedShortChanged);
    setAndSignal(*this, m_reoffloadingIDs, selection.reoffloading, &OffloadSession::reoffloadingIDsChanged);
    setAndSignal(*this, m_alreadyOffloadedCount, selection.offloadedKept, &OffloadSession::alreadyOffloadedCountChanged);
    // Both before the one signal, which tells of both.
    const bool missingChanged =
        m_missingCopyCount != selection.missingKept || m_missingFoundWanting != selection.missingFoundWanting;
    m_missingCopyCount = selection.missingKept;
    m_missingFoundWanting = selection.missingFoundWanting;
    if (missingChanged)
        Q_EMIT missingCopyCountChanged();
}

// While all short clips are included there is no list to take one out of, so the flag is first
// turned into an explicit list. With A, B and C included, toggling B leaves A and C.
void OffloadSession::toggleIncludeShort(const Clip &clip)
{
    if (m_includeAllShort) {
        QSet<QString> shortIDs;
        for (const Clip &candidate : m_inventory.newClips) {
            if (isShortClip(candidate))
                shortIDs.insert(candidate.relativePath);
        }
        // The list is set before the flag is cleared; the other way round, the refresh in between
        // would work from the old list and could drop short clips for a moment.
        setIncludedShortIDs(shortIDs);
        setIncludeAllShort(false);
    }
    QSet<QString> ids = m_includedShortIDs;
    // remove() tells whether the ID was there, so an absent one is inserted and a present one is
    // gone.
    if (!ids.remove(clip.relativePath))
        ids.insert(clip.relativePath);
    setIncludedShortIDs(ids);
}

void OffloadSession::toggleReoffload(const Clip &clip)
{
    QSet<QString> ids = m_reoffloadIDs;
    if (!ids.remove(clip.relativePath))
        ids.insert(clip.relativePath);
    setReoffloadIDs(ids);
}

// Tells whether the short-clip rule applies to a clip, regardless of whether the user has included
// it anyway. Only new main video files qualify, and a clip of unknown length is not short.
bool OffloadSession::isShortClip(const Clip &clip) const
{
    if (MediaCategory::ofName(clip.url) != MediaCategory::video)
        return false;
    if (m_fileRules.role(clip.url) != FileRole::main)
        return false;
    if (m_missingIDs.contains(clip.relativePath) || m_offloadedIDs.contains(clip.relativePath))
        return false;
    if (m_durations.isEmpty() || !m_shortRule.isEnabled)
        return false;
    const auto found = m_durations.constFind(clip.relativePath);
    if (found == m_durations.constEnd())
        return false;
    const double seconds = *found;
    // The threshold itself is not short: at 5.0 seconds, a clip of 4.9 qualifies and one of 5.0
    // does not. Durations that are negative, endless or not a number do not qualify either.
    return std::isfinite(seconds) && seconds >= 0 && seconds < m_shortRule.threshold;
}

// Looks the clip up by relative path and returns a copy, which stays usable after the inventory is
// replaced.
std::optional<Clip> OffloadSession::clip(const QString &id) const
{
    const auto found = m_clipsByID.constFind(id);
    if (found == m_clipsByID.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<double> OffloadSession::duration(const Clip &clip) const
{
    const auto found = m_durations.constFind(clip.relativePath);
    if (found == m_durations.constEnd())
        return std::nullopt;
    return *found;
}

// Does nothing for an empty plan, without a ledger, or once the session has left the ready phase.
// The plan is stored before the phase changes, so slots on phaseChanged can read it; the start
// time and the first progress follow after that signal.
void OffloadSession::start(const QList<PlannedFile> &plan, const QString &destination, std::shared_ptr<Ledger> ledger)
{
    if (m_phase != Phase::ready || plan.isEmpty() || !ledger)
        return;
    m_plan = plan;
    Q_EMIT planChanged();
    m_phase = Phase::running;
    Q_EMIT phaseChanged();
    m_startedAt = QDateTime::currentDateTime();
    Q_EMIT startedAtChanged();

    OffloadProgress initial;
    initial.filesTotal = plan.size();
    // Two files of 300 and 700 bytes start the progress at 0 of 1000.
    for (const PlannedFile &file : plan)
        initial.bytesTotal += file.clip.size;
    setAndSignal(*this, m_progress, initial, &OffloadSession::progressChanged);

    // What the completion row counts as skipped is every file it speaks of as left on the card: the short clips as
    // much as the files offloaded before.
    OffloadJob job{m_card, plan, destination,
                   m_alreadyOffloadedCount + m_missingCopyCount + qint64(m_skippedShort.ids.size())};
    // A fresh stop source for this run, made before the job starts so that cancel() can reach it
    // from the beginning.
    m_task.emplace();
    // The run holds the session until its end has been applied on the main thread, and lets it go there.
    DeviceWork::shared().start([job = std::move(job), session = shared_from_this(), ledger = std::move(ledger),
                                stop = m_task->get_token()]() mutable {
        // Taken before the shared pointer is moved into the end callback below. The progress
        // callback uses the bare pointer, and the end callback owns the reference that keeps the
        // session alive.
        OffloadSession *const target = session.get();
        SessionRun::run(
            std::move(job), std::move(ledger), stop,
            [target](const QList<RunAnswers::Verified> &verified, const std::optional<OffloadProgress> &progress) {
                // Copies go in before the progress, so a slot on progressChanged already finds the
                // files verified in the same step.
                target->applyVerifiedCopies(verified);
                if (progress)
                    target->applyProgress(*progress);
            },
            [session = std::move(session)](const OffloadSummary &summary) { session->applyEnd(summary); });
    });
}

// Just asks the run to stop; the phase stays at running until applyEnd() is called. Before a start
// there is no stop source and nothing happens.
void OffloadSession::cancel()
{
    if (m_task)
        m_task->request_stop();
}

void OffloadSession::applyProgress(const OffloadProgress &progress)
{
    setAndSignal(*this, m_progress, progress, &OffloadSession::progressChanged);
}

// Takes a whole batch and signals once for it rather than once per file.
void OffloadSession::applyVerifiedCopies(const QList<RunAnswers::Verified> &verified)
{
    if (verified.isEmpty())
        return;
    // The size before the batch. The set ignores IDs it already holds, so a different size
    // afterwards means that at least one is new.
    const qsizetype newIDs = m_verifiedIDs.size();
    for (const RunAnswers::Verified &copy : verified) {
        m_copiedPaths.append(copy.destinationPath);
        m_verifiedIDs.insert(copy.relativePath);
    }
    Q_EMIT copiedPathsChanged();
    if (m_verifiedIDs.size() != newIDs)
        Q_EMIT verifiedIDsChanged();
}

void OffloadSession::applyEnd(const OffloadSummary &summary)
{
    // The summary is in place before the phase changes, so whoever reacts to the finished phase
    // can read it. The callback comes last, when both signals have gone out.
    m_summary = summary;
    Q_EMIT summaryChanged();
    m_phase = Phase::finished;
    Q_EMIT phaseChanged();
    if (m_onFinished)
        m_onFinished(summary);
}
