/*
 * Runs two independent lanes of list making on the shared pool, one for a new plan and one for the
 * plan held, each with its own watcher and pending flag. A request sets its flag and hands its
 * watcher the new future. When that future ends, the list is signalled only if the flag still
 * stands, so clearing the flag is enough to silence work already running.
 */
#include "app/media/ToCopyListMaker.h"

#include "app/destination/PreviewPlan.h"
#include "app/media/MediaStageTexts.h"

ToCopyListMaker::ToCopyListMaker(QObject *parent) : QObject(parent)
{
    // Only the newest list's end arrives here: a new one replaces the watched work.
    connect(&m_planWatcher, &QFutureWatcher<Made>::finished, this, [this] {
        if (m_planPending)
            tellPlan();
    });
    connect(&m_heldWatcher, &QFutureWatcher<Made>::finished, this, [this] {
        if (!m_heldPending)
            return;
        m_heldPending = false;
        Q_EMIT itemsMade(m_heldWatcher.result());
    });
}

void ToCopyListMaker::makeFromPlan(std::shared_ptr<const PreviewPlan> preview,
                                   const std::optional<MediaCategory> &filter, bool grid, const FileRules &rules)
{
    m_planPending = true;
    const quint64 generation = m_newestPlan.next();
    m_planWatcher.setFuture(DeviceWork::shared().future(
        [preview = std::move(preview), newest = m_newestPlan.watch(generation), filter, grid, rules] {
            // What the list was made from is filled in first, so a superseded run can return early
            // with empty lists.
            Made made{{}, {}, {}, {}, filter, grid, rules};
            if (!newest.isCurrent())
                return made;
            made.plan = preview->files;
            made.categories = MediaStageTexts::presentCategories(made.plan);
            made.folderSummary = MediaStageTexts::folderSummary(made.plan);
            made.items = MediaStageItems::toCopy(made.plan, filter, grid, rules);
            return made;
        }));
}

void ToCopyListMaker::makeFromHeld(const QList<PlannedFile> &plan, const std::optional<MediaCategory> &filter,
                                   bool grid, const FileRules &rules)
{
    m_heldPending = true;
    m_heldWatcher.setFuture(DeviceWork::shared().future([plan, filter, grid, rules] {
        return Made{{}, {}, {}, MediaStageItems::toCopy(plan, filter, grid, rules), filter, grid, rules};
    }));
}

void ToCopyListMaker::dropPlan()
{
    m_planPending = false;
    (void)m_newestPlan.next();
}

void ToCopyListMaker::flush()
{
    if (!m_planPending)
        return;
    DeviceWork::waitFor(m_planWatcher.future());
    // Telling here clears the flag, so the watcher's finished signal, arriving later, tells
    // nothing twice.
    if (m_planPending)
        tellPlan();
}

void ToCopyListMaker::tellPlan()
{
    // Cleared before the signal, so that a slot asking for another plan's list keeps the flag it
    // sets.
    m_planPending = false;
    Q_EMIT planMade(m_planWatcher.result());
}
