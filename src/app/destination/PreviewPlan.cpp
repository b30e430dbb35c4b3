#include "app/destination/PreviewPlan.h"

#include "engine/OffloadPlanner.h"
#include "platform/DeviceWork.h"

#include <utility>

QList<PlannedFile> PreviewPlanRequest::plan() const
{
    if (sessionPlan)
        return *sessionPlan;
    return OffloadPlanner::plan(clips, naming, context, rules, OffloadPlanner::diskLister(destination));
}

PreviewPlan PreviewPlan::of(QList<PlannedFile> files)
{
    PreviewPlan made;
    made.tree = FolderTree::build(QString(), files);
    made.example = FolderTree::example(files);
    made.files = std::move(files);
    return made;
}

namespace {

const std::shared_ptr<const PreviewPlan> &emptyPlan()
{
    static const auto empty = std::make_shared<const PreviewPlan>(PreviewPlan::of({}));
    return empty;
}

} // namespace

PreviewPlanner::PreviewPlanner(QObject *parent) : QObject(parent), m_preview(emptyPlan())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(typingSettleMsecs);
    connect(&m_settle, &QTimer::timeout, this, &PreviewPlanner::start);
}

void PreviewPlanner::request(const std::optional<PreviewPlanRequest> &request)
{
    if (request == m_requested && !std::exchange(m_forgotten, false))
        return;
    m_forgotten = false;
    bool typing = false;
    if (request && m_requested && request->context.project != m_requested->context.project) {
        PreviewPlanRequest before = *m_requested;
        before.context.project = request->context.project;
        typing = before == *request;
    }
    m_requested = request;
    (void)m_newest.next(); // whatever was asked for before is stale from now on
    m_running = false;
    if (!request) {
        m_settle.stop();
        if (!m_preview->files.isEmpty()) {
            m_preview = emptyPlan();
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
    const quint64 generation = m_newest.current();
    m_running = true;
    ++m_started;
    DeviceWork::shared().run(
        this,
        [request = *m_requested, newest = m_newest.watch(generation),
         before = m_preview]() -> std::shared_ptr<const PreviewPlan> {
            if (!newest.isCurrent())
                return nullptr;
            QList<PlannedFile> files = request.plan();
            // The same names again (a keystroke undone, a setting that does not touch them): the plan shown stays,
            // so that nothing that follows it has anything to redo.
            if (files == before->files)
                return before;
            return std::make_shared<const PreviewPlan>(PreviewPlan::of(std::move(files)));
        },
        [this, generation](std::shared_ptr<const PreviewPlan> plan) {
            if (!plan || !m_newest.isCurrent(generation))
                return;
            m_running = false;
            m_preview = std::move(plan);
            Q_EMIT planChanged();
        });
}
