#include "app/media/MediaStageModel.h"

#include "app/media/MediaStageHost.h"
#include "app/media/OffloadedClips.h"
#include "app/destination/PreviewPlanner.h"
#include "engine/NamingNeeds.h"
#include "engine/OffloadSession.h"
#include "engine/Renamer.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"

#include <QDateTime>

MediaStageModel::MediaStageModel(MediaStageHost &host, PreviewPlanner &planner, QObject *parent)
    : QObject(parent), m_host(host), m_planner(planner)
{
    connect(&planner, &PreviewPlanner::planChanged, this, &MediaStageModel::takePlan);
    connect(&m_maker, &ToCopyListMaker::planMade, this, &MediaStageModel::applyPlan);
    connect(&m_maker, &ToCopyListMaker::itemsMade, this, &MediaStageModel::applyItems);

    connect(&host, &MediaStageHost::sessionChanged, this, &MediaStageModel::adoptSession);
    connect(&host, &MediaStageHost::isScanningChanged, this, &MediaStageModel::updateFacts);

    // What the stage's state reads of the naming; the names themselves come with the planner's plan.
    AppSettings &settings = host.settings();
    for (auto signal : {&AppSettings::folderTemplateChanged, &AppSettings::fileTemplateChanged,
                        &AppSettings::quickDumpChanged, &AppSettings::fileRulesChanged,
                        &AppSettings::dateFilterChanged, &AppSettings::recentProjectsChanged})
        connect(&settings, signal, this, &MediaStageModel::updateFacts);
    connect(&settings, &AppSettings::mediaLayoutChanged, this, &MediaStageModel::shownListInputChanged);
    connect(&host.cameras(), &CameraStore::camerasChanged, this, &MediaStageModel::updateFacts);
    adoptSession();
}

MediaStageModel::~MediaStageModel()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sessionConnections))
        disconnect(connection);
}

void MediaStageModel::adoptSession()
{
    std::shared_ptr<OffloadSession> session = m_host.session();
    if (session == m_session) {
        updateFacts();
        return;
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_sessionConnections))
        disconnect(connection);
    m_sessionConnections.clear();
    m_session = std::move(session);

    // A new session starts with fresh view state.
    m_scope = ListScope::toCopy;
    m_filter.reset();
    m_selection.reset();
    m_maker.dropPlan();
    m_plan.clear();
    m_planFactsValid = false;
    m_lastCurrentID.clear();
    if (m_session)
        wireSession();
    m_itemsValid = false;
    m_items.clear();
    m_order.clear();
    m_tileOf.clear();
    takeCopying();
    Q_EMIT sessionReplaced();
    Q_EMIT itemsChanged();
    updateFacts();
    // The planner may hold this card's names already (a stage made while a card is on screen).
    if (m_session && m_planner.preview()->isFor(m_session))
        takePlan();
}

void MediaStageModel::wireSession()
{
    OffloadSession *session = m_session.get();
    auto on = [&](auto signal, auto slot) { m_sessionConnections.append(connect(session, signal, this, slot)); };
    on(&OffloadSession::newClipsChanged, [this] { newClipsChanged(); });
    on(&OffloadSession::planChanged, [this] { updateFacts(); });
    on(&OffloadSession::cameraIDChanged, [this] { updateFacts(); });
    // The card's files judged again in place (the ledger changed, or a copy went or came back): a file's copy state,
    // which its mark and its menu read from the session, may have changed, and the offloaded list holds other files.
    // The to-copy list follows the new files through their plan.
    on(&OffloadSession::inventoryChanged, [this] {
        if (shownScope() != ListScope::toCopy) {
            m_itemsValid = false;
            scheduleRebuild();
        }
        m_marks.sessionMarksChanged();
        updateFacts();
    });
    // The stage's own state follows every keystroke; the names come when the planner's typing settled.
    on(&OffloadSession::projectInputChanged, [this] { updateFacts(); });
    for (auto signal : {&OffloadSession::includedCategoriesChanged, &OffloadSession::skippedShortChanged,
                        &OffloadSession::fileRulesChanged})
        on(signal, [this] { shownListInputChanged(); });
    for (auto signal : {&OffloadSession::alreadyOffloadedCountChanged, &OffloadSession::missingCopyCountChanged,
                        &OffloadSession::outsideDatesCountChanged, &OffloadSession::reoffloadModeChanged,
                        &OffloadSession::shortRuleChanged, &OffloadSession::includeAllShortChanged})
        on(signal, [this] { updateFacts(); });
    on(&OffloadSession::reoffloadingIDsChanged, [this] {
        m_marks.sessionMarksChanged();
        updateFacts();
    });
    on(&OffloadSession::verifiedIDsChanged, [this] { m_marks.sessionMarksChanged(); });
    on(&OffloadSession::progressChanged, [this] {
        m_marks.sessionMarksChanged();
        if (!m_session || m_session->phase() != OffloadSession::Phase::running)
            return;
        const QString current = m_session->progress().currentID;
        if (current == m_lastCurrentID || current.isEmpty())
            return;
        m_lastCurrentID = current;
        Q_EMIT currentFileChanged(m_tileOf.value(current, current));
    });
    // The run's end: nothing shows as being copied any more, and what was not copied says why.
    on(&OffloadSession::summaryChanged, [this] { m_marks.sessionMarksChanged(); });
    on(&OffloadSession::phaseChanged, [this] {
        m_marks.sessionMarksChanged();
        takeCopying();
        shownListInputChanged();
    });
}

void MediaStageModel::shownListInputChanged()
{
    m_itemsValid = false;
    scheduleRebuild();
    updateFacts();
}

void MediaStageModel::takeCopying()
{
    if (isCopying() != m_copying) {
        m_copying = isCopying();
        Q_EMIT copyingChanged();
    }
}

void MediaStageModel::updateFacts()
{
    m_counts.update(m_session.get(), m_host.settings().dateFilter().mode, m_host.isScanning() || namesPending());
    takePlanFacts();
    m_planTexts.update({m_session.get(), m_scope, m_planCategories, m_planFolderSummary});
    State state = makeState();
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

MediaStageModel::State MediaStageModel::makeState() const
{
    State state;
    state.scanning = m_host.isScanning();
    if (!m_session)
        return state;
    const AppSettings &settings = m_host.settings();
    const NamingNeeds needs(settings.effectiveNaming());
    state.hasSession = true;
    state.ready = isReady();
    state.needsAttention = needsAttention();
    state.cardIsEmpty = cardIsEmpty();
    state.grid = isGrid();
    state.shownScope = shownScope();
    state.nothingNew = m_session->newClips().isEmpty();
    state.namesPending = namesPending();
    if (state.shownScope == ListScope::toCopy && state.nothingNew)
        state.nothingToCopy = NothingToCopy::make(NothingToCopy::Input::of(*m_session));
    state.projectInput = m_session->projectInput();
    state.quickDump = settings.quickDump();
    state.recentProjects = settings.recentProjects();
    state.needsProject = needs.needsProject;
    state.needsCamera = needs.needsCamera;
    state.cameraID = m_session->cameraID();
    return state;
}

// View state

void MediaStageModel::setScope(ListScope scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    m_selection.setSelection({});
    if (ClipsPreviewer *previewer = m_selection.previewer())
        previewer->close();
    m_itemsValid = false;
    scheduleRebuild();
    Q_EMIT scopeChanged();
    updateFacts();
}

void MediaStageModel::setFilter(const std::optional<MediaCategory> &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_itemsValid = false;
    scheduleRebuild();
    Q_EMIT filterChanged();
    updateFacts();
}

// Derived state

bool MediaStageModel::isReady() const
{
    return m_session && m_session->phase() == OffloadSession::Phase::ready;
}

bool MediaStageModel::namesPending() const
{
    // A plan held stays on screen while the next one is made (typing, another template): only none at all is pending.
    return m_session && !m_session->newClips().isEmpty() && m_plan.isEmpty();
}

bool MediaStageModel::isLocked() const
{
    return !isReady() || m_session->newClips().isEmpty();
}

bool MediaStageModel::needsAttention() const
{
    if (!m_session || isLocked())
        return false;
    const NamingNeeds needs(m_host.settings().effectiveNaming());
    if (needs.needsProject && Renamer::sanitizeName(m_session->projectInput(), Renamer::maxNameLength).isEmpty())
        return true;
    return needs.needsCamera && m_host.cameraTokenValue(*m_session).isEmpty();
}

bool MediaStageModel::cardIsEmpty() const
{
    return !m_session || m_session->inventory().isEmpty();
}

bool MediaStageModel::isGrid() const
{
    return m_host.settings().mediaLayout() == MediaLayout::grid;
}

bool MediaStageModel::isCopying() const
{
    return m_session && m_session->phase() == OffloadSession::Phase::running;
}

QString MediaStageModel::currentItemID()
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::running)
        return {};
    const QString current = m_session->progress().currentID;
    if (current.isEmpty())
        return {};
    items();
    return m_tileOf.value(current, current);
}

// The plan

void MediaStageModel::newClipsChanged()
{
    // The list keeps showing the plan it has until the planner's new one arrives with its list made; only a stage
    // with nothing to plan changes its list at once.
    if (m_session->newClips().isEmpty()) {
        m_maker.dropPlan();
        m_itemsValid = false;
        scheduleRebuild();
    }
    updateFacts();
}

void MediaStageModel::takePlan()
{
    const std::shared_ptr<const PreviewPlan> preview = m_planner.preview();
    // Only this card's plan, and only while it has new files; the planner's plan is emptied at once for another card.
    if (!m_session || m_session->newClips().isEmpty() || !preview->isFor(m_session) || preview->files.isEmpty()) {
        m_maker.dropPlan();
        m_plan.clear();
        m_planFactsValid = false;
        m_placeholder = false;
        m_itemsValid = false;
        scheduleRebuild();
        updateFacts();
        return;
    }
    m_pendingPlaceholder = m_host.previewHasPlaceholders(*m_session);
    m_maker.makeFromPlan(preview, m_filter, isGrid(), m_session->fileRules());
}

void MediaStageModel::applyPlan(const ToCopyListMaker::Made &result)
{
    m_plan = result.plan;
    m_planCategories = result.categories;
    m_planFolderSummary = result.folderSummary;
    m_planFactsValid = true;
    m_placeholder = m_pendingPlaceholder;
    m_rebuildScheduled = false;
    m_itemsValid = true;
    if (m_session && !cardIsEmpty() && shownScope() == ListScope::toCopy && !m_session->newClips().isEmpty()
        && result.filter == m_filter && result.grid == isGrid() && result.rules == m_session->fileRules())
        setItems(result.items);
    else
        rebuildItems();
    updateFacts();
}

void MediaStageModel::takePlanFacts()
{
    // Only an empty plan is held without its facts: a plan made off the main thread arrives with them.
    if (m_planFactsValid)
        return;
    m_planCategories = MediaStageTexts::presentCategories(m_plan);
    m_planFolderSummary = MediaStageTexts::folderSummary(m_plan);
    m_planFactsValid = true;
}

// Items

void MediaStageModel::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // Only what is ready: typing keeps settling, and a plan being made arrives on its own.
    QMetaObject::invokeMethod(this, [this] {
        if (!m_rebuildScheduled)
            return;
        m_rebuildScheduled = false;
        if (!m_itemsValid && canMakeItemsOffThread())
            startItems();
        else if (!m_itemsValid)
            rebuildItems();
    }, Qt::QueuedConnection);
}

bool MediaStageModel::canMakeItemsOffThread() const
{
    return m_session && !cardIsEmpty() && shownScope() == ListScope::toCopy && !m_session->newClips().isEmpty()
        && !m_maker.isMakingPlan();
}

void MediaStageModel::startItems()
{
    // Another layout or filter over the plan held: on a card of thousands of files, folding the companions into the
    // tiles takes longer than a frame.
    m_maker.makeFromHeld(m_plan, m_filter, isGrid(), m_session->fileRules());
}

void MediaStageModel::applyItems(const ToCopyListMaker::Made &made)
{
    if (m_itemsValid)
        return;
    // What the list was made for may have changed since without a rebuild asked for yet.
    if (canMakeItemsOffThread() && made.filter == m_filter && made.grid == isGrid()
        && made.rules == m_session->fileRules())
        setItems(made.items);
    else
        rebuildItems();
}

void MediaStageModel::flush()
{
    m_planner.flush();
    m_rebuildScheduled = false;
    m_maker.flush();
    if (!m_itemsValid)
        rebuildItems();
}

const QList<MediaStageModel::Item> &MediaStageModel::items()
{
    if (!m_itemsValid)
        rebuildItems();
    return m_items;
}

const QStringList &MediaStageModel::order()
{
    items();
    return m_order;
}

void MediaStageModel::rebuildItems()
{
    m_itemsValid = true;
    m_rebuildScheduled = false;
    QList<Item> items;
    if (m_session && !cardIsEmpty()) {
        switch (shownScope()) {
        case ListScope::toCopy:
            if (!m_session->newClips().isEmpty())
                items = MediaStageItems::toCopy(m_plan, m_filter, isGrid(), m_session->fileRules());
            break;
        case ListScope::offloaded:
            items = MediaStageItems::offloaded(OffloadedClips::shown(m_session->inventory(),
                                                                     m_session->includedCategories(),
                                                                     QDateTime::currentDateTime()),
                                               isGrid(), m_session->fileRules());
            break;
        case ListScope::skipped:
            items = MediaStageItems::skipped(m_session->skippedShort());
            break;
        }
    }
    setItems(std::move(items));
}

void MediaStageModel::setItems(QList<Item> items)
{
    m_itemsValid = true;
    m_maker.dropHeld();
    QStringList order;
    order.reserve(items.size());
    m_tileOf.clear();
    for (const Item &item : std::as_const(items)) {
        order.append(item.id);
        for (const Clip &sidecar : item.sidecars)
            m_tileOf.insert(sidecar.relativePath, item.id);
    }
    const bool orderChanged = order != m_order;
    m_items = std::move(items);
    m_order = std::move(order);
    Q_EMIT itemsChanged();
    if (orderChanged)
        m_selection.listReplaced(m_order);
}

std::optional<Clip> MediaStageModel::clip(const QString &id) const
{
    return m_session ? m_session->clip(id) : std::nullopt;
}
