#pragma once

#include "app/media/MediaCounts.h"
#include "app/media/MediaPlanTexts.h"
#include "app/media/MediaListMarks.h"
#include "app/media/MediaSelection.h"
#include "app/media/MediaStageItems.h"
#include "app/media/MediaStageState.h"
#include "app/media/ListScope.h"
#include "app/media/MediaStageTexts.h"
#include "app/media/ShownMediaList.h"
#include "app/media/ToCopyListMaker.h"
#include "engine/PlannedFile.h"
#include "scanning/Clip.h"
#include "scanning/MediaCategory.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class MediaStageHost;
class OffloadSession;
class PreviewPlanner;

// The media stage for one session: the view state its pieces share (the chosen list, the category filter), the
// to-copy list made from the names the model's one preview planner planned for the card, and the stage's own state,
// composed with the parts that present the rest, each with a signal per fact: the counts (MediaCounts), the lists'
// texts (MediaPlanTexts), the selection and what acts on it (MediaSelection) and the rows' and tiles' marks
// (MediaListMarks). It is the one place where the stage's expensive derivations are kept: the list is made again only
// when the plan or what it is shown with changes, never for a selection, a focus change or a repaint, and off the main
// thread by ToCopyListMaker (the list shows the plan it has until the new one is ready). A new session object resets
// the view state.
// Main thread only.
class MediaStageModel : public QObject, public ShownMediaList
{
    Q_OBJECT

public:
    using Item = MediaStageItems::Item;
    using Cell = MediaStageItems::Cell;

    // `planner` plans the names of the card on screen, which the to-copy list shows.
    MediaStageModel(MediaStageHost &host, PreviewPlanner &planner, QObject *parent = nullptr);
    ~MediaStageModel() override;

    MediaStageHost &host() const { return m_host; }
    const std::shared_ptr<OffloadSession> &session() const override { return m_session; }

    // The parts of the stage by what they present, each with the signals of its own facts.
    const MediaCounts &counts() const { return m_counts; }
    const MediaPlanTexts &planTexts() const { return m_planTexts; }
    MediaSelection &listSelection() { return m_selection; }
    const MediaListMarks &listMarks() const { return m_marks; }

    // What the stage shows around its lists: taken again whenever what it is made from changes, and signalled only
    // when it changed.
    using State = MediaStageState;
    const State &state() const { return m_state; }

    // View state.
    ListScope scope() const { return m_scope; }
    void setScope(ListScope scope);
    std::optional<MediaCategory> filter() const { return m_filter; }
    void setFilter(const std::optional<MediaCategory> &filter);

    // Derived state of the stage.
    bool isReady() const override;
    bool isLocked() const;
    bool needsAttention() const; // a needed project or camera name is missing
    ListScope shownScope() const override { return MediaPlanTexts::shownScope(m_session.get(), m_scope); }
    bool cardIsEmpty() const;
    bool isGrid() const;
    // The session's offload runs: the views follow the copy, and the thumbnails keep up with it.
    bool isCopying() const;

    // The planner's plan the to-copy list shows now; empty while the card has no new files.
    const QList<PlannedFile> &plan() const { return m_plan; }
    // The card has new files and no names planned for them yet: the to-copy list and the total are still being made.
    bool namesPending() const;

    // The shown list and its rows.
    const QList<Item> &items();
    const QStringList &order() override;
    // The shown list is being made again (a queued rebuild, or a list made off the main thread): a view that only
    // follows the list keeps what it shows until itemsChanged, rather than asking items() to make it at once.
    bool itemsPending() const { return !m_itemsValid; }
    bool placeholderNames() const override { return m_placeholder; }
    // While the offload runs: the item that shows the file being copied (a tile shows its companions too).
    QString currentItemID();
    // Applies whatever waits: the planner's settled or planned plan, the list made from it, a rebuilt list; waits for
    // a plan or a list being made. Tests and measurements call it; the event loop never waits: it rebuilds the list
    // from what it has and applies a plan when it arrives.
    void flush();

    std::optional<Clip> clip(const QString &id) const override;

Q_SIGNALS:
    void sessionReplaced();
    void stateChanged(); // state()
    void itemsChanged(); // the shown list holds other items
    void scopeChanged();
    void filterChanged();
    void copyingChanged();
    // The file being copied changed while the offload runs: the lists keep it in view.
    void currentFileChanged(const QString &itemID);

private:
    void adoptSession();
    void wireSession();
    // The planner's plan changed: the to-copy list is made from it off the main thread.
    void takePlan();
    void newClipsChanged();
    void applyPlan(const ToCopyListMaker::Made &made);
    void applyItems(const ToCopyListMaker::Made &made);
    void scheduleRebuild();
    void rebuildItems();
    bool canMakeItemsOffThread() const;
    void startItems();
    void setItems(QList<Item> items);
    // What the shown list is made of changed (a layout, the categories or rules, the run's phase): it is made again.
    void shownListInputChanged();
    void takeCopying();
    // Takes the stage's facts again after one of their inputs changed: its state and its parts' facts.
    void updateFacts();
    State makeState() const;
    void takePlanFacts();

    MediaStageHost &m_host;
    PreviewPlanner &m_planner;
    State m_state;
    MediaCounts m_counts;
    MediaPlanTexts m_planTexts;
    // The parts that read the shown list hold the stage as that alone.
    MediaListMarks m_marks{*this, m_host};
    MediaSelection m_selection{*this, m_marks, m_host};
    std::shared_ptr<OffloadSession> m_session;
    QList<QMetaObject::Connection> m_sessionConnections;

    ListScope m_scope = ListScope::toCopy;
    std::optional<MediaCategory> m_filter;

    QList<PlannedFile> m_plan;
    // What the header and the category picker show of the plan, read on every change of the stage: taken once per
    // plan.
    QList<MediaCategory> m_planCategories;
    QString m_planFolderSummary;
    bool m_planFactsValid = false;
    bool m_placeholder = false;
    bool m_pendingPlaceholder = false;
    ToCopyListMaker m_maker;

    QList<Item> m_items;
    QStringList m_order;
    QHash<QString, QString> m_tileOf;
    bool m_itemsValid = false;
    bool m_rebuildScheduled = false;
    bool m_copying = false;
    QString m_lastCurrentID;
};
