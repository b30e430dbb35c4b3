/*
 * Listens to the controllers and to the session on screen, and on nearly every change rebuilds the
 * bar's whole state in refresh. Progress takes its own path through the coalescer straight to the
 * bar. follow moves the listening from one session to the next, and must run before refresh can
 * show the new one. The session is held weakly, so the feed doesn't keep it alive, and each use
 * has to lock it and allow for its absence.
 */
#include "app/offload/OffloadBarFeed.h"

#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/destination/DestinationController.h"
#include "app/destination/PreviewPlanner.h"
#include "app/offload/OffloadController.h"
#include "stores/AppSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

OffloadBarFeed::OffloadBarFeed(Sources sources, OffloadBarModel &bar, QObject *parent)
    : QObject(parent), m_app(sources), m_bar(bar)
{
    // The default, used until setReveal replaces it. With neither copies nor a destination there
    // is no folder, and nothing is opened.
    m_reveal = [](const QStringList &files, const std::optional<QString> &destination) {
        if (const std::optional<QString> folder = commonFolder(files, destination))
            QDesktopServices::openUrl(QUrl::fromLocalFile(*folder));
    };
    connect(&m_coalescer, &ProgressCoalescer::progress, &m_bar, &OffloadBarModel::setProgress);
    // The bar shows the session, the card's ejecting and erasing, and the blocker, which reads the session, the
    // destination and what the copies are named with.
    for (auto signal : {&CardController::sessionStateChanged, &CardController::isScanningChanged,
                        &CardController::selectedCardIDChanged})
        connect(&m_app.cards, signal, this, &OffloadBarFeed::refresh);
    for (auto signal :
         {&CardActions::isEjectingChanged, &CardActions::ejectFailuresChanged, &CardActions::formatStateChanged})
        connect(&m_app.actions, signal, this, &OffloadBarFeed::refresh);
    for (auto signal : {&DestinationController::destinationChanged, &DestinationController::factsChanged})
        connect(&m_app.destination, signal, this, &OffloadBarFeed::refresh);
    for (auto signal : {&OffloadController::namingChanged, &OffloadController::startingChanged,
                        &OffloadController::offloadEnded})
        connect(&m_app.offload, signal, this, &OffloadBarFeed::refresh);
    // A new session goes through follow, not refresh alone, because its own signals have to be
    // connected too.
    connect(&m_app.cards, &CardController::sessionChanged, this, [this] { follow(m_app.cards.session()); });
    connect(&m_app.settings, &AppSettings::destinationPathChanged, this, &OffloadBarFeed::refresh);
    connect(&m_app.planner, &PreviewPlanner::planChanged, this, &OffloadBarFeed::refresh);

    connect(&m_bar, &OffloadBarModel::startRequested, this, &OffloadBarFeed::start);
    connect(&m_bar, &OffloadBarModel::finishRequested, &m_app.cards, &CardController::finishSession);
    connect(&m_bar, &OffloadBarModel::cancelRequested, this, [this] {
        if (const std::shared_ptr<OffloadSession> session = m_session.lock())
            session->cancel();
    });
    // The finished run's "Eject Card" is its session's card, and only while that card is still in.
    connect(&m_bar, &OffloadBarModel::ejectRequested, this, [this] {
        if (const std::shared_ptr<OffloadSession> session = m_session.lock())
            m_app.actions.eject(CardRef::of(session->card()));
    });
    connect(&m_bar, &OffloadBarModel::showCopiesRequested, this, &OffloadBarFeed::showCopies);
    // The card being erased keeps the selection until its erase ends.
    connect(&m_bar, &OffloadBarModel::stopFormatCheckRequested, this, [this] {
        if (const std::optional<CardVolume> card = m_app.cards.selectedCard())
            m_app.actions.stopFormatCheck(CardRef::of(*card));
    });
    // Fills the bar at once with what the controllers already hold, without waiting for a first
    // signal.
    follow(m_app.cards.session());
}

OffloadBarFeed::~OffloadBarFeed() = default;

void OffloadBarFeed::follow(const std::shared_ptr<OffloadSession> &session)
{
    // The link is tested as well because at the first call without a session both pointers are
    // null, and the bar must still get its first state.
    if (session.get() == m_session.lock().get() && m_sessionLink)
        return;
    // No link yet means this is the first fill, which isn't counted as a change.
    if (m_sessionLink)
        ++m_unprompted;
    m_session = session;
    // Destroying the old link drops every connection made with it as context, so the previous
    // session can no longer reach the bar even if others keep it alive.
    m_sessionLink = std::make_unique<QObject>();
    const OffloadProgress initial = session ? session->progress() : OffloadProgress{};
    m_coalescer.reset(initial);
    // Set directly, so the bar shows the new session's figures, or zeroed ones without a session,
    // before any progress signal comes.
    m_bar.setProgress(initial);
    if (session) {
        // A plain pointer is enough in the lambda, since the connection ends with its sender. A
        // shared pointer captured there would make the session keep itself alive.
        OffloadSession *s = session.get();
        QObject *link = m_sessionLink.get();
        connect(s, &OffloadSession::progressChanged, link, [this, s] { m_coalescer.push(s->progress()); });
        for (auto signal : {&OffloadSession::phaseChanged, &OffloadSession::startedAtChanged,
                            &OffloadSession::summaryChanged, &OffloadSession::cardRemovedChanged,
                            &OffloadSession::newClipsChanged})
            connect(s, signal, link, [this] { refresh(); });
        // The user never sets what a card holds: it is scanned or judged again.
        connect(s, &OffloadSession::inventoryChanged, link, [this] {
            // Raised before refresh, so the new count travels in the same state as the change it
            // marks.
            ++m_unprompted;
            refresh();
        });
    }
    refresh();
}

void OffloadBarFeed::refresh()
{
    // The state is built afresh from its sources each time, so no field can be left over from an
    // earlier session. Calling this often is cheap for the bar, which ignores a state equal to its
    // own.
    const std::shared_ptr<OffloadSession> session = m_session.lock();
    OffloadBarState state;
    state.hasSession = bool(session);
    if (session) {
        state.sessionID = session->id();
        state.phase = session->phase();
        state.newClipCount = session->newClips().size();
        state.startedAt = session->startedAt();
        state.summary = session->summary();
        state.cardRemoved = session->cardRemoved();
        // The last figures of a run reach the bar before its end does.
        if (state.phase != OffloadSession::Phase::running)
            m_coalescer.flush();
    }
    state.blocker = m_app.offload.offloadBlocker();
    state.hasSelectedCard = m_app.cards.selectedCard().has_value();
    state.isEjecting = m_app.actions.isEjecting();
    // Another card's eject is said on that card's row, never here.
    if (const std::optional<CardVolume> shown = session ? std::optional(session->card()) : m_app.cards.selectedCard()) {
        state.ejectingCard = m_app.actions.isEjecting(*shown);
        state.ejectError = m_app.actions.ejectFailure(*shown);
    }
    state.formatState = m_app.actions.formatState();
    state.destinationPath = m_app.settings.destinationPath();
    // A blocker comes first: while one stands, the bar has that reason to show and isn't waiting
    // for a plan. Once the planner's preview is for this session, planChanged brings refresh here
    // again and the wait ends.
    state.planPending = session && state.phase == OffloadSession::Phase::ready && !state.blocker
                        && !m_app.planner.preview()->isFor(session);
    state.unpromptedChanges = m_unprompted;
    m_bar.setState(state);
}

void OffloadBarFeed::start(const QUuid &sessionID)
{
    const std::shared_ptr<OffloadSession> session = m_session.lock();
    // The last test covers a session the controller has already replaced while this feed still
    // follows the old one. startOffload takes no session, so a late press would otherwise start
    // the wrong card.
    if (!session || session->id() != sessionID || session != m_app.cards.session())
        return;
    m_app.offload.startOffload();
}

void OffloadBarFeed::showCopies()
{
    const std::shared_ptr<OffloadSession> session = m_session.lock();
    const std::optional<QString> destination = m_app.settings.destinationPath();
    if (!destination || !m_reveal)
        return;
    // An empty list stands for no session or no copies, and the default reveal then opens the
    // destination.
    m_reveal(session ? session->copiedPaths() : QStringList{}, destination);
}

std::optional<QString> OffloadBarFeed::commonFolder(const QStringList &files, const std::optional<QString> &destination)
{
    if (files.isEmpty())
        return destination;
    // Compared by whole path parts, not characters, so /m/day1 and /m/day10 share /m and not
    // /m/day1. The list starts as the first file's folder and each file can only shorten it:
    // /m/a/b/1.mov and /m/a/c/2.mov leave "", m and a, which join to /m/a.
    QStringList common = QFileInfo(files.first()).path().split(u'/');
    for (const QString &file : files) {
        const QStringList parts = QFileInfo(file).path().split(u'/');
        qsizetype shared = 0;
        while (shared < common.size() && shared < parts.size() && common[shared] == parts[shared])
            ++shared;
        common.resize(shared);
    }
    // An absolute path's first part is empty, so /a/1.mov and /b/2.mov join to an empty string. A
    // file directly in the root gives "/" instead, hence both tests below.
    const QString folder = common.join(u'/');
    // A common folder at the root of the file system says nothing: open the destination instead.
    if (folder.isEmpty() || QDir(folder).isRoot())
        return destination;
    return folder;
}
