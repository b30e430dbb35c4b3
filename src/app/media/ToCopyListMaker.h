#pragma once

#include "app/media/MediaStageItems.h"
#include "engine/PlannedFile.h"
#include "platform/DeviceWork.h"
#include "scanning/FileRules.h"
#include "scanning/MediaCategory.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct PreviewPlan;

// The media stage's to-copy list made off the main thread: from the planner's plan when it changes (with what the
// header shows of the plan), or again from the plan held for another filter or layout. On a card of thousands of
// files either takes longer than a frame. Only the newest of each is told, and a list superseded before its turn on
// the pool is not made at all. Main thread only.
class ToCopyListMaker : public QObject
{
    Q_OBJECT

public:
    // A list made, with what it was made from.
    struct Made
    {
        QList<PlannedFile> plan;
        QList<MediaCategory> categories; // of the plan; only for a plan's list
        QString folderSummary;           // of the plan; only for a plan's list
        QList<MediaStageItems::Item> items;
        std::optional<MediaCategory> filter;
        bool grid = false;
        FileRules rules;
    };

    explicit ToCopyListMaker(QObject *parent = nullptr);

    // Makes the list of the planner's plan `preview`; planMade tells it.
    void makeFromPlan(std::shared_ptr<const PreviewPlan> preview, const std::optional<MediaCategory> &filter,
                      bool grid, const FileRules &rules);
    // Makes the list of the plan held again; itemsMade tells it.
    void makeFromHeld(const QList<PlannedFile> &plan, const std::optional<MediaCategory> &filter, bool grid,
                      const FileRules &rules);
    // Nothing of the plan's list being made is told.
    void dropPlan();
    // Nothing of the held plan's list being made is told: the list was made meanwhile on the main thread.
    void dropHeld() { m_heldPending = false; }
    bool isMakingPlan() const { return m_planPending; }
    // Waits for the plan's list being made and tells it at once.
    void flush();

Q_SIGNALS:
    void planMade(const ToCopyListMaker::Made &made);
    void itemsMade(const ToCopyListMaker::Made &made);

private:
    void tellPlan();

    bool m_planPending = false;
    QFutureWatcher<Made> m_planWatcher;
    WorkGeneration m_newestPlan; // a list superseded before its turn on the pool is not made
    bool m_heldPending = false;
    QFutureWatcher<Made> m_heldWatcher;
};
