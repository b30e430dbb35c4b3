#include "app/destination/DestinationController.h"

#include "app/AppModel.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

DestinationController::DestinationController(AppModel &model, Reader reader)
    : QObject(&model), m_model(model), m_reader(reader ? std::move(reader) : &DestinationFacts::read)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(rereadMsecs);
    connect(m_timer, &QTimer::timeout, this, &DestinationController::refresh);
    m_watch = new QFileSystemWatcher(this);
    connect(m_watch, &QFileSystemWatcher::directoryChanged, this, &DestinationController::refresh);
    connect(m_watch, &QFileSystemWatcher::directoryChanged, this, &DestinationController::contentsChanged);
    // The user may have freed space or made the folder in the file manager while another window had the focus.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });

    AppSettings &settings = m_model.settings();
    connect(&settings, &AppSettings::destinationPathChanged, this, &DestinationController::refresh);
    connect(&settings, &AppSettings::destinationPathChanged, this, &DestinationController::destinationChanged);
    for (auto signal : {&DestinationStore::favoritesChanged, &DestinationStore::defaultIDChanged,
                        &DestinationStore::lastUsedIDChanged, &DestinationStore::lastErrorChanged,
                        &DestinationStore::mountRevisionChanged})
        connect(&m_model.destinations(), signal, this, &DestinationController::destinationChanged);
}

void DestinationController::refresh()
{
    if (m_model.isShutDown())
        return;
    const std::optional<QString> destination = m_model.settings().destinationPath();
    if (!destination) {
        ++m_reading;
        m_readPath.reset();
        m_rereading = false;
        watch();
        if (m_facts) {
            m_facts.reset();
            m_factsPath.reset();
            Q_EMIT factsChanged();
        }
        return;
    }
    // A folder that stopped answering keeps one read waiting on it, not one more per tick of the timer.
    if (m_readPath == destination) {
        m_rereading = true;
        return;
    }
    const quint64 reading = ++m_reading;
    m_readPath = destination;
    m_readGeneration = reading;
    m_rereading = false;
    m_model.runInBackground([reader = m_reader, path = *destination] { return reader(path); },
                            [this, reading, path = *destination](const DestinationFacts &facts) {
                                const bool ranLast = reading == m_readGeneration;
                                if (ranLast)
                                    m_readPath.reset();
                                if (reading == m_reading)
                                    applyFacts(path, facts);
                                if (ranLast && std::exchange(m_rereading, false))
                                    refresh();
                            });
}

void DestinationController::takeFacts(const QString &path, const DestinationFacts &facts)
{
    ++m_reading;
    applyFacts(path, facts);
}

void DestinationController::applyFacts(const QString &path, const DestinationFacts &facts)
{
    const bool same = m_facts == facts && m_factsPath == path;
    m_facts = facts;
    m_factsPath = path;
    watch();
    if (same)
        return;
    Q_EMIT factsChanged();
}

void DestinationController::followReadiness(bool ready)
{
    ready = ready && m_model.settings().destinationPath();
    if (ready == m_timer->isActive())
        return;
    if (ready)
        m_timer->start();
    else
        m_timer->stop();
    watch();
}

void DestinationController::watch()
{
    // Only while an offload waits to start: during a run every copy would change the folder. Watching stats the
    // paths on this thread, so the watch is set right after a reading answered, when the volume has just shown that
    // it answers, and only for the folder the facts describe.
    QStringList wanted;
    const std::optional<QString> destination = m_model.settings().destinationPath();
    if (m_timer->isActive() && destination && m_factsPath == destination && m_facts) {
        if (m_facts->isDirectory) {
            wanted << *destination;
            // The plan's folders and those above them: a name taken in one, or a folder made on the way to it.
            for (const QString &folder : std::as_const(m_planFolders)) {
                for (QString level = folder; !level.isEmpty(); level = level.section(u'/', 0, -2)) {
                    const QString path = *destination + u'/' + level;
                    if (!wanted.contains(path))
                        wanted << path;
                }
            }
        }
        const QString parent = QFileInfo(*destination).path();
        if (parent != *destination)
            wanted << parent;
    }
    // Only what differs: a folder watched all along misses nothing. One that does not exist yet fails to be added and
    // is tried again at the next reading.
    const QStringList watched = m_watch->directories();
    QStringList gone;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    QStringList added;
    for (const QString &path : std::as_const(wanted)) {
        if (!watched.contains(path))
            added << path;
    }
    if (!gone.isEmpty())
        (void)m_watch->removePaths(gone);
    if (added.isEmpty())
        return;
    const QStringList failed = m_watch->addPaths(added);
    // A folder of the plan that came to be since the last look may already hold what was put into it before it was
    // watched.
    for (const QString &path : std::as_const(added)) {
        if (!failed.contains(path) && path != *destination && path.startsWith(*destination + u'/')) {
            Q_EMIT contentsChanged();
            return;
        }
    }
}

void DestinationController::watchPlanFolders(const QStringList &folders)
{
    if (folders == m_planFolders)
        return;
    m_planFolders = folders;
    watch();
}

void DestinationController::useFavorite(const FavoriteDestination &favorite)
{
    if (m_model.isBusy() || !DestinationStore::directoryExists(favorite.path))
        return;
    m_model.settings().setDestinationPath(favorite.path);
    m_model.destinations().markUsed(favorite.id);
    m_model.watcher().refresh();
}

void DestinationController::chooseOtherDestination()
{
    if (m_model.isBusy())
        return;
    AppWindows *windows = m_model.windows();
    m_model.settings().chooseDestination([windows](const std::optional<QString> &start, const QString &message) {
        return windows ? windows->chooseFolder(start, message) : std::nullopt;
    });
    const auto favorite = m_model.destinations().favoriteForPath(m_model.settings().destinationPath());
    m_model.destinations().markUsed(favorite ? std::optional(favorite->id) : std::nullopt);
    m_model.watcher().refresh();
}

bool DestinationController::useDroppedFolder(const QString &path)
{
    if (m_model.isBusy() || !DestinationStore::directoryExists(path))
        return false;
    if (const auto favorite = m_model.destinations().favoriteForPath(path)) {
        useFavorite(*favorite);
        return true;
    }
    m_model.settings().setDestinationPath(DestinationStore::normalized(path));
    m_model.destinations().markUsed(std::nullopt);
    m_model.watcher().refresh();
    return true;
}

void DestinationController::addCurrentDestinationToFavorites()
{
    const std::optional<QString> path = m_model.settings().destinationPath();
    if (!path)
        return;
    const FavoriteDestination favorite = m_model.destinations().add(*path);
    m_model.destinations().markUsed(favorite.id);
}
