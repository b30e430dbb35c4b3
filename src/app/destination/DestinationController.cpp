#include "app/destination/DestinationController.h"

#include "app/AppWindows.h"
#include "app/ModelWork.h"
#include "engine/PlanLayout.h"
#include "platform/DeviceWork.h"
#include "platform/MountTable.h"
#include "stores/AppSettings.h"
#include "stores/FolderBookmark.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QTimer>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>

struct DestinationController::HeldDrives
{
    std::mutex mutex;
    QHash<QString, QString> uuidByPath;
};

DestinationController::DestinationController(Parts parts, QObject *parent)
    : QObject(parent), m_settings(parts.settings), m_destinations(parts.destinations), m_watcher(parts.watcher),
      m_windows(parts.windows), m_work(parts.work), m_isBusy(std::move(parts.isBusy)),
      m_heldDrives(std::make_shared<HeldDrives>()),
      m_readings(onTheirDrives(std::move(parts.reader), m_heldDrives, std::move(parts.driveUuid)))
{
    connect(&m_readings, &DestinationReadings::readingChanged, this, &DestinationController::readingChanged);
    m_timer = new QTimer(this);
    m_timer->setInterval(rereadMsecs);
    connect(m_timer, &QTimer::timeout, this, &DestinationController::refresh);
    m_watch = new QFileSystemWatcher(this);
    connect(m_watch, &QFileSystemWatcher::directoryChanged, this, &DestinationController::folderChanged);
    // The user may have freed space or made the folder in the file manager while another window had the focus.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });

    connect(&m_settings, &AppSettings::destinationPathChanged, this, &DestinationController::refresh);
    connect(&m_settings, &AppSettings::destinationPathChanged, this, &DestinationController::destinationChanged);
    connect(&m_settings, &AppSettings::destinationPathChanged, this, &DestinationController::noteDestinationDrive);
    // Whoever sets the destination or the favourites (a favourite, the folder dialog, a preset, the first-run wizard),
    // the drive that holds it stops being offered as a card, and the drive it left is offered again.
    const auto refreshCards = [this] {
        if (m_watcher.isStarted())
            m_watcher.refresh();
    };
    connect(&m_settings, &AppSettings::destinationPathChanged, &m_watcher, refreshCards);
    connect(&m_settings, &AppSettings::destinationBookmarkChanged, &m_watcher, refreshCards);
    connect(&m_destinations, &DestinationStore::favoritesChanged, &m_watcher, refreshCards);
    // A favourite made after the destination was set (the wizard, "Add to favourites") knows its drive at once.
    connect(&m_destinations, &DestinationStore::favoritesChanged, this, [this] {
        if (!m_settings.destinationBookmark())
            noteDestinationDrive();
    });
    for (auto signal : {&DestinationStore::favoritesChanged, &DestinationStore::defaultIDChanged,
                        &DestinationStore::lastUsedIDChanged, &DestinationStore::lastErrorChanged,
                        &DestinationStore::mountRevisionChanged})
        connect(&m_destinations, signal, this, &DestinationController::destinationChanged);
    // A drive mounted or gone changes what every folder's facts are: each is read again when next asked, and the
    // destination at once.
    connect(&m_destinations, &DestinationStore::mountRevisionChanged, this, [this] {
        m_readings.invalidate();
        refresh();
        followDestinationDrive();
    });
    // Settings of earlier versions kept no bookmark of the destination.
    if (!m_settings.destinationBookmark())
        noteDestinationDrive();
    noteHeldDrives();
    connect(&m_settings, &AppSettings::destinationPathChanged, this, &DestinationController::noteHeldDrives);
    connect(&m_settings, &AppSettings::destinationBookmarkChanged, this, &DestinationController::noteHeldDrives);
    connect(&m_destinations, &DestinationStore::favoritesChanged, this, &DestinationController::noteHeldDrives);
}

DestinationController::Reader DestinationController::onTheirDrives(Reader reader, std::shared_ptr<HeldDrives> held,
                                                                   std::function<QString(const QString &)> driveUuid)
{
    if (!reader)
        reader = &DestinationFacts::read;
    if (!driveUuid)
        driveUuid = [](const QString &path) {
            const std::optional<QByteArray> bookmark = FolderBookmark::make(path);
            return bookmark ? FolderBookmark::fileSystemUuid(*bookmark) : QString();
        };
    return [reader = std::move(reader), held = std::move(held), driveUuid = std::move(driveUuid)](const QString &path) {
        DestinationFacts facts = reader(path);
        if (!facts.isDirectory)
            return facts;
        QString wanted;
        {
            const std::lock_guard lock(held->mutex);
            wanted = held->uuidByPath.value(path);
        }
        if (wanted.isEmpty())
            return facts;
        if (driveUuid(path).compare(wanted, Qt::CaseInsensitive) == 0)
            return facts;
        return DestinationFacts{};
    };
}

void DestinationController::noteHeldDrives()
{
    // The destination's drive before a favourite's of the same path: the destination is what is copied to.
    QHash<QString, QString> byPath;
    for (const VolumeWatcher::HeldFolder &folder : heldFolders())
        if (!folder.fileSystemUuid.isEmpty() && !byPath.contains(folder.path))
            byPath.insert(folder.path, folder.fileSystemUuid);
    QSet<QString> changed;
    {
        const std::lock_guard lock(m_heldDrives->mutex);
        for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
            if (m_heldDrives->uuidByPath.value(it.key()) != it.value())
                changed.insert(it.key());
        for (auto it = m_heldDrives->uuidByPath.cbegin(); it != m_heldDrives->uuidByPath.cend(); ++it)
            if (!byPath.contains(it.key()))
                changed.insert(it.key());
        m_heldDrives->uuidByPath = std::move(byPath);
    }
    // What was read of them, or is being read, was judged by other drives; the last answer stays until the new one
    // comes. A folder not read yet is judged by these when it is.
    if (isShutDown())
        return;
    for (const QString &path : std::as_const(changed))
        if (m_readings.known(path) || m_readings.isReading(path))
            m_readings.refresh(path);
}

QList<VolumeWatcher::HeldFolder> DestinationController::heldFolders() const
{
    QList<VolumeWatcher::HeldFolder> held;
    if (const std::optional<QString> destination = m_settings.destinationPath()) {
        const std::optional<QByteArray> bookmark = m_settings.destinationBookmark();
        held.append({*destination, bookmark ? FolderBookmark::fileSystemUuid(*bookmark) : QString()});
    }
    for (const FavoriteDestination &favorite : m_destinations.favorites())
        held.append({favorite.path, favorite.bookmark ? FolderBookmark::fileSystemUuid(*favorite.bookmark) : QString()});
    return held;
}

void DestinationController::noteDestinationDrive()
{
    const std::optional<QString> destination = m_settings.destinationPath();
    if (isShutDown() || !destination || destination->isEmpty())
        return;
    if (const auto favorite = m_destinations.favoriteForPath(destination); favorite && favorite->bookmark) {
        m_settings.setDestinationBookmark(*destination, *favorite->bookmark);
        return;
    }
    DeviceWork::shared().run(
        this, [path = *destination] { return FolderBookmark::make(path); },
        [this, path = *destination](const std::optional<QByteArray> &bookmark) {
            if (bookmark && !isShutDown() && !m_settings.destinationBookmark())
                m_settings.setDestinationBookmark(path, *bookmark);
        });
}

void DestinationController::followDestinationDrive()
{
    const std::optional<QString> destination = m_settings.destinationPath();
    const std::optional<QByteArray> bookmark = m_settings.destinationBookmark();
    if (isShutDown() || !destination)
        return;
    if (!bookmark) {
        noteDestinationDrive();
        return;
    }
    struct Found
    {
        QString path;
        QByteArray bookmark;
    };
    DeviceWork::shared().run(
        this,
        [path = *destination, bookmark = *bookmark]() -> std::optional<Found> {
            // Without a UUID only a folder gone from its path is looked for, as a favourite is.
            if (FolderBookmark::fileSystemUuid(bookmark).isEmpty() && QFileInfo(path).isDir())
                return std::nullopt;
            const QList<MountEntry> mounts = MountTable::read();
            const std::optional<FolderBookmark::Resolution> resolved = FolderBookmark::resolve(bookmark, mounts);
            if (!resolved || resolved->path == path)
                return std::nullopt;
            return Found{resolved->path, resolved->stale ? FolderBookmark::make(resolved->path, mounts).value_or(bookmark)
                                                         : bookmark};
        },
        [this, path = *destination, bookmark = *bookmark](const std::optional<Found> &found) {
            // The user chose another destination meanwhile, or an offload runs: it stays as it is; the next mount or
            // unmount looks again.
            if (isShutDown())
                return;
            if (found && !isBusy() && m_settings.destinationPath() == path
                && m_settings.destinationBookmark() == bookmark) {
                m_settings.setDestinationPath(found->path);
                m_settings.setDestinationBookmark(found->path, found->bookmark);
            }
            Q_EMIT destinationDriveLookedFor();
        });
}

bool DestinationController::isShutDown() const
{
    return m_work.isClosed();
}

void DestinationController::refresh()
{
    if (isShutDown())
        return;
    const std::optional<QString> destination = m_settings.destinationPath();
    if (!destination) {
        watch();
        if (m_facts) {
            m_facts.reset();
            m_factsPath.reset();
            Q_EMIT factsChanged();
        }
        return;
    }
    // A folder read before (a favorite shown in the picker) has its facts at once; they are read again all the same.
    if (m_factsPath != destination)
        if (const std::optional<DestinationFacts> known = m_readings.known(*destination))
            applyFacts(*destination, *known);
    m_readings.refresh(*destination);
}

void DestinationController::readingChanged(const QString &path)
{
    if (isShutDown() || m_settings.destinationPath() != path)
        return;
    if (const std::optional<DestinationFacts> facts = m_readings.known(path))
        applyFacts(path, *facts);
}

void DestinationController::folderChanged(const QString &path)
{
    refresh();
    // The folder above the destination is watched to see the destination come or go, which its facts tell; whatever
    // else changes there (a settings file or a ledger saved beside the destination) leaves the names as they were.
    const std::optional<QString> destination = m_settings.destinationPath();
    if (destination && (path == *destination || path.startsWith(*destination + u'/')))
        Q_EMIT contentsChanged();
}

void DestinationController::takeFacts(const QString &path, const DestinationFacts &facts)
{
    m_readings.apply(path, facts);
    applyFacts(path, facts);
}

void DestinationController::driveGone(const QString &mountPoint)
{
    const std::optional<QString> destination = m_settings.destinationPath();
    if (isShutDown() || !destination || mountPoint.isEmpty() || mountPoint == QStringLiteral("/"))
        return;
    if (*destination != mountPoint && !destination->startsWith(mountPoint + u'/'))
        return;
    // What a reading of the folder would say once the drive has gone; a reading started before is older and dropped.
    takeFacts(*destination, DestinationFacts{});
}

void DestinationController::applyFacts(const QString &path, const DestinationFacts &facts)
{
    const bool same = m_facts == facts && m_factsPath == path;
    // The destination itself came or went: it may have come back holding names the plan did not see.
    const bool cameOrWent = m_facts && m_factsPath == path && m_facts->isDirectory != facts.isDirectory;
    m_facts = facts;
    m_factsPath = path;
    watch();
    if (same)
        return;
    Q_EMIT factsChanged();
    if (cameOrWent)
        Q_EMIT contentsChanged();
}

void DestinationController::followReadiness(bool ready)
{
    ready = ready && m_settings.destinationPath();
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
    // Only while the card waits on screen, never during a run: every copy would change the folder. Watching stats the
    // paths on this thread, so the watch is set right after a reading answered, when the volume has just shown that
    // it answers, and only for the folder the facts describe.
    QStringList wanted;
    const std::optional<QString> destination = m_settings.destinationPath();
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
    // A folder of the plan watched only now was listed by the plan a moment before: a name it planned may have been
    // taken in between, unseen by the watch.
    QStringList planned;
    for (const QString &path : std::as_const(added)) {
        if (!failed.contains(path) && (path == *destination || path.startsWith(*destination + u'/')))
            planned << path;
    }
    if (!planned.isEmpty())
        checkPlanNames(planned);
}

// Looks, off the main thread, whether a name the plan chose in one of `folders` is taken now. Only a taken name calls
// for planning again: a folder merely watched now plans nothing, so a settled change plans once.
void DestinationController::checkPlanNames(const QStringList &folders)
{
    const std::optional<QString> destination = m_settings.destinationPath();
    if (!destination)
        return;
    QStringList targets;
    for (const PlannedFile &file : std::as_const(m_plan)) {
        const QString folder = file.folder.isEmpty() ? *destination : *destination + u'/' + file.folder;
        if (folders.contains(folder))
            targets << *destination + u'/' + file.relativePath();
    }
    if (targets.isEmpty())
        return;
    DeviceWork::shared().run(
        this,
        [targets] {
            return std::any_of(targets.cbegin(), targets.cend(),
                               [](const QString &target) { return QFileInfo::exists(target); });
        },
        [this, plan = m_plan](bool taken) {
            if (taken && !isShutDown() && plan == m_plan)
                Q_EMIT contentsChanged();
        });
}

void DestinationController::watchPlan(const QList<PlannedFile> &plan)
{
    m_plan = plan;
    const QStringList folders = PlanLayout::folders(plan);
    if (folders == m_planFolders)
        return;
    m_planFolders = folders;
    watch();
}

void DestinationController::useFavorite(const FavoriteDestination &favorite)
{
    if ((m_isBusy && m_isBusy()) || !DestinationStore::directoryExists(favorite.path))
        return;
    m_settings.setDestinationPath(favorite.path);
    m_destinations.markUsed(favorite.id);
}

void DestinationController::chooseOtherDestination()
{
    if (m_isBusy && m_isBusy())
        return;
    AppWindows *windows = m_windows.get();
    m_settings.chooseDestination([windows](const std::optional<QString> &start, const QString &message) {
        return windows ? windows->chooseFolder(start, message) : std::nullopt;
    });
    const auto favorite = m_destinations.favoriteForPath(m_settings.destinationPath());
    m_destinations.markUsed(favorite ? std::optional(favorite->id) : std::nullopt);
}

bool DestinationController::useDroppedFolder(const QString &path)
{
    if ((m_isBusy && m_isBusy()) || !DestinationStore::directoryExists(path))
        return false;
    if (const auto favorite = m_destinations.favoriteForPath(path)) {
        useFavorite(*favorite);
        return true;
    }
    useFolder(DestinationStore::normalized(path));
    return true;
}

void DestinationController::useFolder(const QString &path)
{
    m_settings.setDestinationPath(path);
    m_destinations.markUsed(std::nullopt);
}

void DestinationController::addCurrentDestinationToFavorites()
{
    const std::optional<QString> path = m_settings.destinationPath();
    if (!path)
        return;
    const FavoriteDestination favorite = m_destinations.add(*path);
    m_destinations.markUsed(favorite.id);
}
