#pragma once

#include "app/destination/PreviewPlan.h"
#include "engine/PlannedFile.h"
#include "platform/DeviceWork.h"

#include <QFutureWatcher>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ModelWork;
class OffloadSession;

// The names shown before a copy, planned once for the card on screen: the media stage's list and grid and the
// destination stage's layout all read this one plan, so they never show two different sets of names. It follows the
// selected card's session and what its names are made from, and plans them in the model's background work, as the
// offload's start does with the same inputs, listing the destination's folders there and never on the main thread.
//
// A change that differs from the last request only in the project name waits until typing settles; every other
// change is planned on the next turn of the event loop, several changes of one turn as one. A request equal to the
// last one asked for does nothing unless the owner says that what the plan lists changed (a name taken at the
// destination). A newer request supersedes the older: a plan that has not started is not made, and the answer of one
// that has is dropped, as is every answer once the work is closed at a quit, which waits for the plan being made.
// Another card selected drops the plan held at once: the plan is only ever the selected card's or empty. Main thread
// only.
class PreviewPlanner : public QObject
{
    Q_OBJECT

public:
    static constexpr int typingSettleMsecs = 150;

    // What the planner follows; all of it outlives the planner.
    struct Parts
    {
        ModelWork &work;                                          // where the plans are made
        std::function<std::shared_ptr<OffloadSession>()> session; // the card on screen
        // What that card's names are made from now: what the start plans with, its own plan once it runs.
        std::function<PreviewPlanRequest(const OffloadSession &session)> request;
        // The planning itself, on a worker; none: PreviewPlanRequest::plan.
        std::function<QList<PlannedFile>(const PreviewPlanRequest &request)> make = {};
    };

    explicit PreviewPlanner(Parts parts, QObject *parent = nullptr);

    // Told by the owner: the card on screen changed.
    void followSession();
    // Told by the owner: something outside the session that the names are made from changed (the naming, the file
    // rules, the destination or what its folders hold, the drives mounted): planned again even when the request is
    // the same.
    void inputsChanged();

    // The newest plan that arrived for the card on screen (the one before a change, until the new one comes); empty
    // without a card, without new files and right after another card was selected.
    const QList<PlannedFile> &plan() const { return m_preview->files; }
    // The same, with its tree; the pointer changes only when a new plan arrives.
    const std::shared_ptr<const PreviewPlan> &preview() const { return m_preview; }
    // A plan is asked for and has not arrived: waiting for the turn, for typing to settle, or being made.
    bool isPending() const { return m_requestScheduled || m_settle.isActive() || m_running; }
    // Plans started, for tests and measurements that count them.
    int started() const { return m_started; }
    // Plans what waits at once and waits for the plan being made. Tests and measurements call it; the event loop
    // never waits.
    void flush();

Q_SIGNALS:
    void planChanged();

private:
    // A plan made on the worker, with the request it answers.
    struct Made
    {
        quint64 generation = 0;
        std::shared_ptr<const PreviewPlan> plan; // none: superseded or stopped before it was made
    };

    void scheduleRequest();
    std::optional<PreviewPlanRequest> currentRequest() const;
    void request(const std::optional<PreviewPlanRequest> &request);
    void start();
    void take();
    void show(std::shared_ptr<const PreviewPlan> plan);

    Parts m_parts;
    std::weak_ptr<OffloadSession> m_session;
    QList<QMetaObject::Connection> m_sessionLinks;
    bool m_requestScheduled = false;
    std::optional<PreviewPlanRequest> m_requested;
    bool m_forgotten = false; // the next request is planned even when equal to the last
    std::shared_ptr<const PreviewPlan> m_preview;
    QTimer m_settle;
    bool m_running = false;
    int m_started = 0;
    QFutureWatcher<Made> m_watcher;
    // The newest plan asked for; workers look at it to drop superseded plans before they start.
    WorkGeneration m_newest;
};
