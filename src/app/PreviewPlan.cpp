/*
 * Works out the file plan for a preview away from the main thread and publishes the answer to the
 * latest request. A new request raises a shared generation number, which makes earlier jobs stale;
 * the timer delays the start only while the project name is being typed. Until a new plan arrives
 * the previous one stays in place.
 */
#include "app/PreviewPlan.h"

#include "engine/OffloadPlanner.h"
#include "platform/DeviceWork.h"

QList<PlannedFile> PreviewPlanRequest::plan() const
{
    if (sessionPlan)
        return *sessionPlan;
    return OffloadPlanner::plan(clips, naming, context, rules, OffloadPlanner::diskLister(destination));
}

PreviewPlanner::PreviewPlanner(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(typingSettleMsecs);
    connect(&m_settle, &QTimer::timeout, this, &PreviewPlanner::start);
}

void PreviewPlanner::request(const std::optional<PreviewPlanRequest> &request)
{
    if (request == m_requested)
        return;
    // Typing means that nothing but the project differs: the old request with the new project put
    // in must equal the new one. If the destination changed as well, planning starts at once.
    bool typing = false;
    if (request && m_requested && request->context.project != m_requested->context.project) {
        PreviewPlanRequest before = *m_requested;
        before.context.project = request->context.project;
        typing = before == *request;
    }
    m_requested = request;
    ++*m_newest; // whatever was asked for before is stale from now on
    m_running = false;
    if (!request) {
        m_settle.stop();
        if (!m_plan.isEmpty()) {
            m_plan.clear();
            Q_EMIT planChanged();
        }
        return;
    }
    if (typing) {
        m_settle.start();
        return;
    }
    m_settle.stop();
    start();
}

void PreviewPlanner::start()
{
    if (!m_requested)
        return;
    const quint64 generation = m_newest->load();
    m_running = true;
    ++m_started;
    // The job holds its own copy of the request and shares the counter, so it never touches the
    // planner. The generation is checked before planning, to skip useless work, and again on
    // delivery, as a request may have come meanwhile.
    DeviceWork::shared().run(
        this,
        [request = *m_requested, generation, newest = m_newest]() -> std::optional<QList<PlannedFile>> {
            if (newest->load() != generation)
                return std::nullopt;
            return request.plan();
        },
        [this, generation](const std::optional<QList<PlannedFile>> &plan) {
            if (!plan || m_newest->load() != generation)
                return;
            m_running = false;
            m_plan = *plan;
            Q_EMIT planChanged();
        });
}
