#pragma once

#include "app/media/ClipSelection.h"
#include "app/media/ClipsPreviewer.h"
#include "app/media/MediaCounts.h"
#include "app/media/MediaPlanTexts.h"
#include "app/media/MediaListMarks.h"
#include "app/media/MediaSelection.h"
#include "app/media/MediaStageItems.h"
#include "app/media/ListScope.h"
#include "app/media/MediaStageTexts.h"
#include "app/offload/NothingToCopy.h"
#include "engine/OffloadProgress.h"
#include "engine/PlannedFile.h"
#include "platform/DeviceWork.h"
#include "scanning/FileRules.h"
#include "scanning/Clip.h"
#include "scanning/LedgerEntry.h"
#include "scanning/MediaCategory.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QFutureWatcher>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

class MediaStageHost;
class OffloadSession;

// The media stage for one session: the view state its pieces share (the chosen list, the category filter), the
// preview plan and the shown list made from it, and the stage's own state, composed with the parts that present the
// rest, each with a signal per fact: the counts (MediaCounts), the lists' texts (MediaPlanTexts), the selection and
// what acts on it (MediaSelection) and the rows' and tiles' marks (MediaListMarks). It is the one place where expensive
// derivations are kept: the preview plan is made again only when what it is made from changes (the new files, the
// templates, the rules, the project name with typing settled, the camera), never for a selection, a focus change or a
// repaint, and off the main thread (the list shows the plan it has until the new one is ready). A new session object
// resets the view state. Main thread only.
class MediaStageModel : public QObject
{
    Q_OBJECT

public:
    using Item = MediaStageItems::Item;
    using Cell = MediaStageItems::Cell;

    using MenuAction = MediaSelection::MenuAction;
    using MenuEntry = MediaSelection::MenuEntry;

    static constexpr int noPreviewMsecs = MediaSelection::noPreviewMsecs;
    void setNoPreviewInterval(int msecs) { m_selection.setNoPreviewInterval(msecs); }
    int noPreviewRemainingMsecs() const { return m_selection.noPreviewRemainingMsecs(); }
    // How long typing in the project field settles before the names are planned again.
    static constexpr int typingSettleMsecs = 150;

    explicit MediaStageModel(MediaStageHost &host, QObject *parent = nullptr);
    ~MediaStageModel() override;

    void setPreviewer(ClipsPreviewer *previewer) { m_selection.setPreviewer(previewer); }
    ClipsPreviewer *previewer() const { return m_selection.previewer(); }
    MediaStageHost &host() const { return m_host; }
    const std::shared_ptr<OffloadSession> &session() const { return m_session; }

    // The parts of the stage by what they present, each with the signals of its own facts.
    const MediaCounts &counts() const { return m_counts; }
    const MediaPlanTexts &planTexts() const { return m_planTexts; }
    MediaSelection &listSelection() { return m_selection; }
    const MediaListMarks &listMarks() const { return m_marks; }

    // What the stage shows around its lists: the panel's state, the page it shows and the offload fields. It is
    // taken again whenever what it is made from changes and signals only when it changed.
    struct State
    {
        bool hasSession = false;
        bool scanning = false;
        bool ready = false;
        bool needsAttention = false;
        bool cardIsEmpty = true;
        bool grid = false;
        ListScope shownScope = ListScope::toCopy;
        bool nothingNew = true;
        // Why the to-copy list is empty although the card has files, while it is shown so.
        std::optional<NothingToCopy> nothingToCopy;
        QString projectInput;
        bool quickDump = false;
        QStringList recentProjects;
        bool needsProject = false;
        bool needsCamera = false;
        std::optional<QUuid> cameraID;

        friend bool operator==(const State &, const State &) = default;
    };
    const State &state() const { return m_state; }

    // View state.
    ListScope scope() const { return m_scope; }
    void setScope(ListScope scope);
    std::optional<MediaCategory> filter() const { return m_filter; }
    void setFilter(const std::optional<MediaCategory> &filter);
    const ClipSelection &selection() const { return m_selection.selection(); }
    void setSelection(const ClipSelection &selection) { m_selection.setSelection(selection); }
    std::optional<QString> noPreviewID() const { return m_selection.noPreviewID(); }
    void setNoPreviewID(const std::optional<QString> &id) { m_selection.setNoPreviewID(id); }
    bool listFocused() const { return m_selection.listFocused(); }
    void setListFocused(bool focused) { m_selection.setListFocused(focused); }

    // Derived state of the stage.
    bool isReady() const;
    bool isLocked() const;
    bool needsAttention() const; // a needed project or camera name is missing
    QList<ListScope> availableScopes() const;
    ListScope shownScope() const;
    bool cardIsEmpty() const;
    bool isGrid() const;
    int thumbnailLimit() const;

    // The to-copy list.
    const QList<PlannedFile> &plan();
    bool placeholder();
    QList<MediaCategory> presentCategories();
    QString headerTrailing();
    QString title(ListScope scope) const;
    int planComputations() const { return m_planComputations; }

    // The shown list and its rows.
    const QList<Item> &items();
    const QStringList &order();
    // The shown list is being made again (a queued rebuild, or a list made off the main thread): a view that only
    // follows the list keeps what it shows until itemsChanged, rather than asking items() to make it at once.
    bool itemsPending() const { return !m_itemsValid; }
    // A row's and a tile's state read from what the stage holds now (see MediaListMarks).
    MediaStageTexts::PlannedRow plannedRow(const PlannedFile &file) const { return m_marks.plannedRow(file); }
    Cell cell(const Item &item) const { return m_marks.cell(item); }
    QList<Cell> cells(const QList<Item> &items) const { return m_marks.cells(items); }
    std::optional<LedgerEntry> ledgerEntry(const Clip &clip) const { return m_marks.ledgerEntry(clip); }
    bool isReoffloading(const QString &id) const { return m_marks.isReoffloading(id); }
    bool showsThumbnailsInRows() const { return m_marks.showsThumbnailsInRows(); }
    // Whether the planned names wait for a value (the project), as the plan held says; never starts a plan.
    bool placeholderNames() const { return m_placeholder; }
    // While the offload runs: the item that shows the file being copied (a tile shows its companions too).
    QString currentItemID();
    // Applies whatever waits: a settled or planned plan, a rebuilt list; waits for a plan being made. Tests and
    // measurements call it; the event loop never waits: it rebuilds the list from what it has and applies a plan when
    // it arrives.
    void flush();

    // Clicks, keys and the preview.
    void click(const QString &id, ClipSelection::Modifier modifier, int clickCount)
    {
        m_selection.click(id, modifier, clickCount);
    }
    void pressSpace() { m_selection.pressSpace(); }
    void move(int step) { m_selection.move(step); }
    void escape() { m_selection.escape(); }
    void showPreview(const std::optional<QString> &focus) { m_selection.showPreview(focus); }
    bool canPreview(const QString &id) const { return m_selection.canPreview(id); }
    // A file of the card by its identifier, in whichever list it is.
    std::optional<Clip> clip(const QString &id) const;

    // The context menu of an item, built from the session as it is now, and its actions.
    QList<MenuEntry> menuEntries(const QString &id) const { return m_selection.menuEntries(id); }
    void trigger(MenuAction action, const QString &id) { m_selection.trigger(action, id); }
    void include(const Clip &clip);
    void includeAllShort();
    void applyFix(NothingToCopy::Fix fix);
    void dontReoffload();

Q_SIGNALS:
    void sessionReplaced();
    void stateChanged(); // state()
    void itemsChanged(); // the shown list holds other items
    void scopeChanged();
    void filterChanged();
    void thumbnailLimitChanged();
    // The file being copied changed while the offload runs: the lists keep it in view.
    void currentFileChanged(const QString &itemID);

private:
    // A plan made off the main thread, with the to-copy list made from it for the filter, the layout and the rules it
    // was started with.
    struct PlanResult
    {
        QList<PlannedFile> plan;
        QList<MediaCategory> categories; // of the plan
        QString folderSummary;           // of the plan
        QList<Item> items;
        std::optional<MediaCategory> filter;
        bool grid = false;
        FileRules rules;
    };

    void adoptSession();
    void wireSession();
    void invalidatePlan(bool settle);
    void startPlan();
    void applyPlan(const PlanResult &result);
    void scheduleRebuild();
    void rebuildItems();
    bool canMakeItemsOffThread() const;
    void startItems();
    void setItems(QList<Item> items);
    // Takes the stage's facts again after one of their inputs changed: its state and its parts' facts.
    void updateFacts();
    State makeState() const;
    void takePlanFacts();

    MediaStageHost &m_host;
    State m_state;
    MediaCounts m_counts;
    MediaPlanTexts m_planTexts;
    MediaSelection m_selection{*this};
    MediaListMarks m_marks{*this};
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
    bool m_planValid = false;
    bool m_planPending = false; // a plan is being made off the main thread
    int m_planComputations = 0;
    QFutureWatcher<PlanResult> m_planWatcher;
    WorkGeneration m_newestPlan; // a plan superseded before its turn on the pool is not made
    QTimer m_typingTimer;


    QList<Item> m_items;
    QStringList m_order;
    QHash<QString, QString> m_tileOf;
    bool m_itemsValid = false;
    bool m_rebuildScheduled = false;
    QFutureWatcher<PlanResult> m_itemsWatcher;
    bool m_itemsJobPending = false; // a list is being made off the main thread from the plan held
    int m_thumbnailLimit = 4;
    QString m_lastCurrentID;
};
