/*
 * Carries a press of Offload from the first checks through planning on a worker to a running
 * session, then does the follow-up work when that run ends. startOffload calls planStart, which
 * hands the slow reading to ModelWork; the result reaches applyStartPlan, which starts the
 * session, plans again or gives up through startAbandoned. The starting flag stays up across
 * repeated planning, so a second press does nothing until then. Sessions are held weakly by the
 * worker's callback and by their own finish callback, so a card that was replaced meanwhile is
 * noticed rather than copied.
 */
#include "app/offload/OffloadController.h"

#include "app/AppWindows.h"
#include "app/history/HistoryController.h"
#include "app/ModelWork.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/cards/CardJudge.h"
#include "app/cards/LedgerRecovery.h"
#include "app/destination/DestinationController.h"
#include "engine/NamingNeeds.h"
#include "engine/Renamer.h"
#include "platform/Log.h"
#include "scanning/ClipCounts.h"
#include "scanning/Ledger.h"
#include "scanning/MediaCategory.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "volumes/ImportPrompter.h"

#include <QMap>
#include <QPointer>

OffloadController::OffloadController(Parts parts, QObject *parent)
    : QObject(parent), m_settings(parts.settings), m_cameras(parts.cameras), m_ledger(std::move(parts.ledger)),
      m_prompter(parts.prompter), m_windows(parts.windows), m_work(parts.work), m_cards(parts.cards), m_judge(parts.judge), m_actions(parts.actions),
      m_destination(parts.destination), m_history(parts.history)
{
    // Each new session starts with what the last start remembered; the project typed into it is remembered in turn.
    connect(&m_cards, &CardController::sessionCreated, this, &OffloadController::prime);
    connect(&m_cards, &CardController::projectTyped, this, &OffloadController::projectTyped);
    // A braced list gives auto one type, so these signals must share a signature; one with other
    // parameters needs a connect of its own.
    for (auto signal :
         {&CameraStore::camerasChanged, &CameraStore::lastCameraIDChanged, &CameraStore::lastErrorChanged})
        connect(&m_cameras, signal, this, &OffloadController::namingChanged);
    for (auto signal : {&AppSettings::folderTemplateChanged, &AppSettings::fileTemplateChanged,
                        &AppSettings::quickDumpChanged})
        connect(&m_settings, signal, this, &OffloadController::namingChanged);
    // Chained signal to signal: whatever changes the naming also invalidates the plan, so the
    // naming sources above are not connected a second time.
    connect(this, &OffloadController::namingChanged, this, &OffloadController::planInputsChanged);
    for (auto signal : {&AppSettings::fileRulesChanged, &AppSettings::destinationPathChanged})
        connect(&m_settings, signal, this, &OffloadController::planInputsChanged);
    connect(&m_destination, &DestinationController::contentsChanged, this, &OffloadController::planInputsChanged);
    // Copies recorded or forgotten take or free names.
    connect(m_ledger.get(), &Ledger::entriesChanged, this, &OffloadController::planInputsChanged);
    connect(&m_destination.destinations(), &DestinationStore::mountRevisionChanged, this,
            &OffloadController::planInputsChanged);
}

// The session is stored before the early return, so a call for another session while a start is
// pending still moves the pointer, without a signal. The signal goes out only when the flag flips,
// after both members are set, so its receivers read a consistent state.
void OffloadController::setStarting(const std::shared_ptr<OffloadSession> &session)
{
    m_startingSession = session;
    if (bool(session) == m_starting)
        return;
    m_starting = bool(session);
    Q_EMIT startingChanged();
}

bool OffloadController::isStarting(const OffloadSession &session) const
{
    // Compares identity, not content. The weak pointer does not keep a replaced session alive;
    // once that is gone, lock gives null, which matches no session.
    return m_starting && m_startingSession.lock().get() == &session;
}

void OffloadController::startAbandoned()
{
    // Lowered before the prompter is told, so that anything it sets off no longer finds a start
    // pending.
    setStarting(nullptr);
    m_prompter.offloadEnded();
}

OffloadBlockerInput OffloadController::blockerInput() const
{
    const AppSettings &settings = m_settings;
    OffloadBlockerInput in;
    in.hasSession = bool(m_cards.session());
    in.isScanning = m_cards.isScanning();
    in.destinationPath = settings.destinationPath();
    in.destination = m_destination.facts();
    // Without a session only the fields above are filled; the others keep their defaults.
    if (!m_cards.session())
        return in;
    const OffloadSession &session = *m_cards.session();
    const CardInventory &inventory = session.inventory();
    // Counts the whole classification: 3 new, 5 offloaded and 1 missing make 9. The next field
    // counts only what the session would copy.
    in.inventoryFiles = inventory.newClips.size() + inventory.offloaded.size() + inventory.missing.size();
    in.newClips = session.newClips().size();
    in.newBytes = ClipCounts::bytes(session.newClips());
    in.missingCopyCount = session.missingCopyCount();
    in.skippedShortClips = session.skippedShort().clips.size();
    in.outsideDatesCount = session.outsideDatesCount();
    const std::optional<NamingTemplates> naming = settings.effectiveNaming();
    in.namingValid = naming.has_value();
    in.needs = NamingNeeds(naming);
    in.sanitizedProject = Renamer::sanitizeName(session.projectInput(), Renamer::maxNameLength);
    in.cameraValue = cameraTokenValue(session);
    return in;
}

std::optional<QString> OffloadController::offloadBlocker() const
{
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    return ::offloadBlocker(blockerInput());
}

void OffloadController::startOffload()
{
    // The flag is raised only after planStart accepts, so a refused press changes nothing and
    // emits nothing.
    if (!m_starting && planStart())
        setStarting(m_cards.session());
}

// Serves both the first press and each repeated planning, so it checks everything afresh and
// leaves the starting flag to its caller. True means that planning is under way, not that a run
// will follow.
bool OffloadController::planStart()
{
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    if (m_work.isClosed() || !session || session->phase() != OffloadSession::Phase::ready)
        return false;
    if (offloadBlocker())
        return false;
    const std::optional<QString> destination = m_settings.destinationPath();
    const std::optional<NamingTemplates> naming = m_settings.effectiveNaming();
    // Both are dereferenced below, so they are tested here whatever the blocker said.
    if (!destination || !naming)
        return false;
    StartPlan start;
    // Blanks stay blank here. applyStartPlan compares this context with a fresh namingContext; a
    // filled one would differ whenever a name is missing, and planning would start over each time.
    PreviewPlanRequest request = planRequest(*session, false);
    // planRequest falls back to the standard templates when none are in force; a start uses the
    // templates just tested.
    request.naming = *naming;
    request.destination = *destination;
    // The clips and names planned for travel with the result, so that applyStartPlan can tell
    // whether the user changed either meanwhile.
    start.clips = request.clips;
    start.context = request.context;
    // Captured by value below, so the worker shares ownership of the ledger and does not reach it
    // through the controller.
    const std::shared_ptr<Ledger> ledger = m_ledger;
    // Reading the destination and listing its folders may block on the disk: both happen off the main thread. So
    // does the last look at the ledger: whatever it learnt since the card was classified (an earlier run's copies
    // recovered, above all) makes those files offloaded, and a plan is only ever made from that newest answer.
    m_work.run(
        this,
        [start, request, path = *destination, ledger,
         reader = m_destination.reader(), known = session->inventory(),
         identity = session->card().volumeIdentity()]() mutable {
            // The inventory and the card's identity were copied into the captures beforehand, so
            // the worker never reads the session itself. Recovery has to come before the
            // comparison, which relies on what it adds to the ledger.
            LedgerRecovery::recoverEarlierRuns(*ledger);
            CardInventory now = LedgerRecovery::reclassified(known, identity, *ledger);
            // If a clip known as new turns out to be copied already, the two inventories differ
            // and no plan is made. The next pass begins with the corrected inventory and gets past
            // this point unless the ledger changed the answer again.
            if (now != known) {
                start.reclassified = std::move(now);
                return start;
            }
            start.destination = reader(path);
            start.plan = request.plan();
            return start;
        },
        [this, weak = std::weak_ptr<OffloadSession>(session), path = *destination](const StartPlan &planned) {
            applyStartPlan(weak, path, planned);
        });
    return true;
}

// Runs when the worker is done, and trusts nothing from before it: the session may be gone,
// replaced or no longer ready, and the settings may have moved on. Nothing is remembered and no
// run starts until those checks pass.
void OffloadController::applyStartPlan(const std::weak_ptr<OffloadSession> &weak, const QString &destination,
                                       const StartPlan &start)
{
    const std::shared_ptr<OffloadSession> session = weak.lock();
    // Evaluated anew at each call, since the steps in between can change the session on screen or
    // its phase.
    const auto current = [&] {
        return session && session == m_cards.session() && session->phase() == OffloadSession::Phase::ready;
    };
    // Planned again from what changed meanwhile: the start goes on, without a moment in which another card could take
    // the selection.
    const auto planAgain = [this] {
        if (!planStart())
            startAbandoned();
    };
    if (start.reclassified) {
        if (!current())
            return startAbandoned();
        // The corrected inventory goes in first, because planStart asks offloadBlocker again and
        // must judge the new lists.
        session->setInventory(*start.reclassified);
        return planAgain();
    }
    // Must come before the check below: offloadBlocker reads these facts through blockerInput, and
    // so judges the destination as the worker just found it.
    m_destination.takeFacts(destination, start.destination);
    if (!current() || m_settings.destinationPath() != destination || offloadBlocker())
        return startAbandoned();
    // The user changed what is copied, or how it is named, while the plan was made: plan again.
    if (session->newClips() != start.clips || namingContext(*session) != start.context)
        return planAgain();
    // A quick dump copies without the project (see namingContext), so whatever stands in the field
    // is not remembered as used.
    if (!m_settings.quickDump())
        m_settings.rememberProject(session->projectInput());
    m_cameras.remember(session->cameraID(), session->card().volumeIdentity());
    m_history.hideSupportCard();
    // The log keeps what the run copies, by role, and whether it copies offloaded files again; never their names.
    QMap<QString, int> roles;
    // A missing role starts at 0. The map is sorted by key, so the log lists the roles in a steady
    // order.
    for (const PlannedFile &file : start.plan)
        ++roles[file.role.rawValue()];
    QStringList counts;
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        counts << QString::number(it.value()) + u' ' + it.key();
    qCInfo(Log::app, "Offload started: %s; re-offload %s", qUtf8Printable(counts.join(QStringLiteral(", "))),
           qUtf8Printable(session->reoffloadMode().rawValue()));
    session->start(start.plan, destination, m_ledger);
    // Whether the session accepted the start is read from its phase. One that is not running now
    // counts as given up, so the flag cannot stay raised.
    if (session->phase() != OffloadSession::Phase::running)
        return startAbandoned();
    // Lowered before the signal, so receivers of offloadStarted find a running session and no
    // pending start.
    setStarting(nullptr);
    Q_EMIT offloadStarted();
}

void OffloadController::prime(const std::shared_ptr<OffloadSession> &session)
{
    // The callback is stored in the session itself; a shared pointer in it would make the session
    // own itself and never be freed. The QPointer does the same job for a controller destroyed
    // first.
    const std::weak_ptr<OffloadSession> weak = session;
    session->setOnFinished([self = QPointer<OffloadController>(this), weak](const OffloadSummary &summary) {
        if (self)
            self->offloadFinished(weak, summary);
    });
    // A session that already has a project keeps it.
    if (session->projectInput().isEmpty())
        session->setProjectInput(m_typedProject.isEmpty() ? m_settings.lastProject() : m_typedProject);
    if (const auto suggested = m_cameras.suggestedCamera(session->card().volumeIdentity()))
        session->setCameraID(suggested);
}

// Ends in a fixed order: judge the card again, count the run, release the prompter, then sound,
// eject and refresh, with the signal last. While the application is closing only the count is
// made.
void OffloadController::offloadFinished(const std::weak_ptr<OffloadSession> &weak, const OffloadSummary &summary)
{
    const std::shared_ptr<OffloadSession> session = weak.lock();
    if (!session)
        return;
    // A run that copied nothing is not clean: 0 copied and 3 skipped brings neither the sound nor
    // an eject, even with no failure.
    const bool clean = !summary.cancelled && summary.failed == 0 && summary.copied > 0;
    const bool quitting = m_work.isClosed();
    if (!quitting)
        m_judge.refreshInventory(session);
    m_history.countOffload(clean);
    if (quitting)
        return;
    m_prompter.offloadEnded();
    // The windows object can be absent, hence the test before it is used.
    if (clean && m_settings.playSuccessSound() && m_windows.get())
        m_windows.get()->playSuccessSound();
    if (clean && m_settings.ejectAfterOffload() && !session->cardRemoved())
        m_actions.ejectCard(session->card());
    m_destination.refresh();
    Q_EMIT offloadEnded();
}

// The camera's code, else its name, else empty. The code is tested after sanitizing, so one that
// sanitizing empties falls through to the name. blockerInput and previewHasPlaceholders rely on
// empty meaning that there is no usable camera.
QString OffloadController::cameraTokenValue(const OffloadSession &session) const
{
    const std::optional<Camera> camera = m_cameras.camera(session.cameraID());
    if (!camera)
        return {};
    const QString code = Renamer::sanitizeName(camera->code, Renamer::maxNameLength);
    if (!code.isEmpty())
        return code;
    return Renamer::sanitizeName(camera->name, Renamer::maxNameLength);
}

// Used both to plan and to check the plan afterwards, so the same session and settings must give
// an equal result each time.
NamingContext OffloadController::namingContext(const OffloadSession &session) const
{
    NamingContext context;
    if (!m_settings.quickDump())
        context.project = Renamer::sanitizeName(session.projectInput(), Renamer::maxNameLength);
    context.camera = cameraTokenValue(session);
    context.card = Renamer::sanitizeName(session.card().name, Renamer::maxNameLength);
    // The card's name has a fallback, so unlike the project and the camera it is never blank here.
    if (context.card.isEmpty())
        context.card = QStringLiteral("Card");
    return context;
}

// Ignored unless the session is ready. The choice goes to the camera store at once, an empty one
// too, without waiting for a run.
void OffloadController::selectCamera(const std::optional<QUuid> &id)
{
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    if (!session || session->phase() != OffloadSession::Phase::ready)
        return;
    session->setCameraID(id);
    m_cameras.remember(id, session->card().volumeIdentity());
}

// Copying everything again waits for the user's confirmation; the other modes apply at once.
void OffloadController::setReoffloadMode(ReoffloadMode mode)
{
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    if (!session || session->phase() != OffloadSession::Phase::ready)
        return;
    if (mode != ReoffloadMode::everything) {
        session->setReoffloadMode(mode);
        return;
    }
    const CardInventory &inventory = session->inventory();
    const QSet<MediaCategory> included = session->includedCategories();
    qint64 count = 0;
    // Counts the clips of all three lists whose category is included: 10 new, 40 offloaded and 2
    // missing make 52 when none is left out.
    for (const QList<Clip> *list : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        for (const Clip &clip : *list)
            count += included.contains(MediaCategory::ofName(clip.url)) ? 1 : 0;
    const std::weak_ptr<OffloadSession> weak = session;
    m_windows.confirm({Confirmation::reoffloadEverything, session->card().name, count, std::nullopt},
                      [weak](bool confirmed) {
                          // The answer may come after the card was replaced or its run began, so
                          // both are checked again. Declining keeps the present mode.
                          const std::shared_ptr<OffloadSession> confirmedFor = weak.lock();
                          if (confirmed && confirmedFor && confirmedFor->phase() == OffloadSession::Phase::ready)
                              confirmedFor->setReoffloadMode(ReoffloadMode::everything);
                      });
}

PreviewPlanRequest OffloadController::previewPlanRequest(const OffloadSession &session) const
{
    // A session with a plan shows that very plan; the other fields stay at their defaults.
    if (const std::optional<QList<PlannedFile>> running = session.plan()) {
        PreviewPlanRequest request;
        request.sessionPlan = running;
        return request;
    }
    return planRequest(session, true);
}

PreviewPlanRequest OffloadController::planRequest(const OffloadSession &session, bool fillBlanks) const
{
    PreviewPlanRequest request;
    request.clips = session.newClips();
    // A preview still needs templates to show names with when the ones in the settings are
    // unusable.
    request.naming = m_settings.effectiveNaming().value_or(NamingTemplates::standard());
    request.context = fillBlanks ? namingContext(session).fillingBlanks() : namingContext(session);
    request.rules = m_settings.fileRules();
    request.destination = m_settings.destinationPath();
    request.ledger = m_ledger;
    request.volumeIdentity = session.card().volumeIdentity();
    return request;
}

bool OffloadController::previewHasPlaceholders(const OffloadSession &session) const
{
    // With a plan made, the names are settled and nothing stands in for a missing one.
    if (session.plan())
        return false;
    const NamingNeeds needs(m_settings.effectiveNaming());
    return (needs.needsProject && Renamer::sanitizeName(session.projectInput(), Renamer::maxNameLength).isEmpty())
           || (needs.needsCamera && cameraTokenValue(session).isEmpty());
}
