#pragma once

#include "app/destination/FolderTree.h"
#include "engine/NamingContext.h"
#include "engine/NamingTemplates.h"
#include "engine/PlannedFile.h"
#include "platform/DeviceWork.h"
#include "scanning/Clip.h"
#include "scanning/FileRules.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// What the names shown before a copy are made from, taken on the main thread. Planning it lists the destination's
// folders, as the offload's start does with the same inputs, so that the names shown are the names the copies get;
// listing may block on the destination, so it only ever runs on a worker.
struct PreviewPlanRequest
{
    std::optional<QList<PlannedFile>> sessionPlan; // once the offload runs: its own plan, shown as it is
    QList<Clip> clips;
    NamingTemplates naming;
    NamingContext context;
    FileRules rules;
    std::optional<QString> destination; // none: nothing is listed

    // Blocks on the destination: never on the main thread.
    QList<PlannedFile> plan() const;

    friend bool operator==(const PreviewPlanRequest &, const PreviewPlanRequest &) = default;
};

// A plan as the stages show it, made whole on the worker: the files, the tree of the folders they go into and the
// file the layout panel shows the names with. Shared and never changed once made, so that the main thread only swaps
// it in.
struct PreviewPlan
{
    QList<PlannedFile> files;
    FolderNode tree; // its root unnamed: the panel names it after the destination
    std::optional<PlannedFile> example;

    static PreviewPlan of(QList<PlannedFile> files);
};

// Keeps the newest preview plan of what a stage shows, made on a worker. A request equal to the last one asked for
// does nothing; one that differs from it only in the project name waits until typing settles; every other one starts
// at once. A newer request supersedes the older: a superseded plan that has not started is dropped, and the answer of
// one that has is never applied. Main thread only.
class PreviewPlanner : public QObject
{
    Q_OBJECT

public:
    static constexpr int typingSettleMsecs = 150;

    explicit PreviewPlanner(QObject *parent = nullptr);

    // None: nothing to plan, and the plan is emptied at once.
    void request(const std::optional<PreviewPlanRequest> &request);
    // The next request is planned even when it equals the last one: what the plan lists changed (a name taken at
    // the destination).
    void forget() { m_forgotten = true; }
    // The newest plan that arrived (the one before a request, until its answer comes).
    const QList<PlannedFile> &plan() const { return m_preview->files; }
    // The same, with its tree; the pointer changes only when a new plan arrives.
    const std::shared_ptr<const PreviewPlan> &preview() const { return m_preview; }
    // A plan is asked for and has not arrived: waiting for typing to settle or being made.
    bool isPending() const { return m_settle.isActive() || m_running; }
    // Plans made, for tests that count them.
    int started() const { return m_started; }

Q_SIGNALS:
    void planChanged();

private:
    void start();

    std::optional<PreviewPlanRequest> m_requested;
    bool m_forgotten = false; // the next request is planned even when equal to the last
    std::shared_ptr<const PreviewPlan> m_preview;
    QTimer m_settle;
    bool m_running = false;
    int m_started = 0;
    // The newest plan asked for; workers look at it to drop superseded plans before they start.
    WorkGeneration m_newest;
};
