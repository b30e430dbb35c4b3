/*
 * Keeps the shown plan up to date while the session and its inputs change. scheduleRequest gathers
 * changes into one queued call, request compares the inputs with the last ones and starts at once
 * or waits for typing to settle, start hands the planning to a worker, and take shows the result.
 * m_newest numbers the requests so that late answers to older ones are dropped, and m_running
 * tells take whether an answer is still expected.
 */
#include "app/destination/PreviewPlanner.h"

#include "app/ModelWork.h"
#include "engine/OffloadSession.h"

#include <utility>

namespace {

const std::shared_ptr<const PreviewPlan> &emptyPlan()
{
    // One shared instance, so that show can tell by the pointer that the empty plan is already up
    // and send no signal.
    static const auto empty = std::make_shared<const PreviewPlan>(PreviewPlan::of({}));
    return empty;
}

} // namespace

PreviewPlanner::PreviewPlanner(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_preview(emptyPlan())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(typingSettleMsecs);
    connect(&m_settle, &QTimer::timeout, this, &PreviewPlanner::start);
    connect(&m_watcher, &QFutureWatcher<Made>::finished, this, &PreviewPlanner::take);
    followSession();
}

void PreviewPlanner::followSession()
{
    std::shared_ptr<OffloadSession> session = m_parts.session();
    // Two nulls do not count as the same session: one that has been destroyed also locks to null,
    // and its plan must still be cleared.
    if (session && session == m_session.lock())
        return;
    for (const QMetaObject::Connection &link : std::as_const(m_sessionLinks))
        disconnect(link);
    m_sessionLinks.clear();
    m_session = session;
    // Another card never shows this one's names: the plan held goes at once, and one being made is never applied.
    m_requested.reset();
    m_forgotten = false;
    m_settle.stop();
    m_running = false;
    (void)m_newest.next();
    show(emptyPlan());
    if (session) {
        for (auto signal : {&OffloadSession::newClipsChanged, &OffloadSession::planChanged,
                            &OffloadSession::cameraIDChanged, &OffloadSession::projectInputChanged})
            m_sessionLinks.append(connect(session.get(), signal, this, &PreviewPlanner::scheduleRequest));
    }
    scheduleRequest();
}

void PreviewPlanner::inputsChanged()
{
    // Makes the next request count as new even if it equals the last one. A request holds the
    // destination's path but not its contents, so a change on disk would not show in the
    // comparison.
    m_forgotten = true;
    scheduleRequest();
}

void PreviewPlanner::scheduleRequest()
{
    if (m_requestScheduled)
        return;
    m_requestScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // flush may have made this request already and cleared the flag; the queued call then
            // does nothing.
            if (std::exchange(m_requestScheduled, false))
                request(currentRequest());
        },
        Qt::QueuedConnection);
}

std::optional<PreviewPlanRequest> PreviewPlanner::currentRequest() const
{
    const std::shared_ptr<OffloadSession> session = m_session.lock();
    if (!session || (!session->plan() && session->newClips().isEmpty()))
        return std::nullopt;
    return m_parts.request(*session);
}

void PreviewPlanner::request(const std::optional<PreviewPlanRequest> &request)
{
    // The flag is cleared here only when the requests are equal, since the second test is skipped
    // otherwise; the line after the return covers that case.
    if (request == m_requested && !std::exchange(m_forgotten, false))
        return;
    m_forgotten = false;
    bool typing = false;
    if (request && m_requested && request->context.project != m_requested->context.project) {
        // With the new project put into the old request, equality means that nothing else changed.
        // A new project together with another clip is not typing and is planned at once.
        PreviewPlanRequest before = *m_requested;
        before.context.project = request->context.project;
        typing = before == *request;
    }
    m_requested = request;
    (void)m_newest.next(); // whatever was asked for before is stale from now on
    // An answer to the earlier request that arrives during the settling wait is now ignored by
    // take.
    m_running = false;
    if (!request) {
        m_settle.stop();
        show(emptyPlan());
        return;
    }
    if (typing) {
        // Starting a running timer again restarts its interval, so planning waits for a pause in
        // the typing.
        m_settle.start();
        return;
    }
    m_settle.stop();
    start();
}

void PreviewPlanner::start()
{
    if (!m_requested || m_parts.work.isClosed())
        return;
    // Uses the number drawn by request instead of drawing one, so that the next request makes this
    // work stale.
    const quint64 generation = m_newest.current();
    m_running = true;
    ++m_started;
    const std::shared_ptr<OffloadSession> session = m_session.lock();
    // The plan shown stays when the same names come again (a keystroke undone, a setting that does not touch them),
    // so that nothing that follows it has anything to redo.
    std::shared_ptr<const PreviewPlan> before = m_preview->isFor(session) ? m_preview : nullptr;
    // The worker gets copies and no pointer to this object, whose members may change while it
    // plans. The session is passed as a weak pointer, so planning does not keep it alive.
    m_watcher.setFuture(m_parts.work.future(
        [request = *m_requested, make = m_parts.make, card = std::weak_ptr<const OffloadSession>(session),
         cardID = session ? session->card().url : QString(),
         newest = m_newest.watch(generation), stop = m_parts.work.stopToken(), before = std::move(before)]() -> Made {
            // Asked before planning, to skip the blocking work, and again after it, to skip
            // building a tree nobody will see.
            const auto stale = [&] { return !newest.isCurrent() || stop.stop_requested(); };
            if (stale())
                return {newest.generation(), nullptr};
            QList<PlannedFile> files = make ? make(request) : request.plan();
            if (stale())
                return {newest.generation(), nullptr};
            // Handing back the same pointer is what lets show recognise an unchanged plan.
            if (before && files == before->files)
                return {newest.generation(), before};
            PreviewPlan made = PreviewPlan::of(std::move(files));
            made.session = card;
            made.cardID = cardID;
            return {newest.generation(), std::make_shared<const PreviewPlan>(std::move(made))};
        }));
}

void PreviewPlanner::take()
{
    if (!m_running)
        return;
    const QFuture<Made> future = m_watcher.future();
    // Dropped unstarted at a quit.
    if (future.isCanceled() || future.resultCount() == 0) {
        m_running = false;
        return;
    }
    // Nothing is applied once the quit began.
    if (m_parts.work.isClosed()) {
        m_running = false;
        return;
    }
    // An older request's plan, or one for a card no longer on screen: every request and every card selected asks
    // for a newer one.
    const Made made = future.result();
    if (!m_newest.isCurrent(made.generation) || !made.plan)
        return;
    m_running = false;
    show(made.plan);
}

void PreviewPlanner::show(std::shared_ptr<const PreviewPlan> plan)
{
    if (plan == m_preview)
        return;
    m_preview = std::move(plan);
    Q_EMIT planChanged();
}

// Brings the plan up to date before returning by running the waiting stages by hand: the queued
// request, the settling timer, then the worker. The order matters, since the request may start the
// timer or the worker, and the timer's step may start the worker.
void PreviewPlanner::flush()
{
    if (std::exchange(m_requestScheduled, false))
        request(currentRequest());
    if (m_settle.isActive()) {
        m_settle.stop();
        start();
    }
    if (m_running) {
        DeviceWork::waitFor(m_watcher.future());
        // Called directly because the watcher's finished signal is delivered through the event
        // loop. When it comes after the plan was taken, m_running is false and take returns at
        // once.
        take();
    }
}
