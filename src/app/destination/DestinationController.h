#pragma once

#include "app/destination/DestinationFacts.h"
#include "app/destination/DestinationReadings.h"
#include "engine/PlannedFile.h"
#include "stores/DestinationStore.h"
#include "volumes/VolumeWatcher.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class ModelWork;
class QFileSystemWatcher;
class WindowsLink;
class QTimer;

// Where the offload goes: the destination folder's facts as last read, and the user's ways of choosing it (a favorite,
// a folder picked or dropped, the current folder added to the favorites). A main-thread part of the application
// model. It keeps the one cache of destination facts, which the favorites are read into too, and reads it again when
// the mounts change.
class DestinationController : public QObject
{
    Q_OBJECT

public:
    using Reader = DestinationReadings::Reader;

    // What the controller works with; the stores, the watcher and the windows outlive it.
    struct Parts
    {
        AppSettings &settings;
        DestinationStore &destinations;
        VolumeWatcher &watcher;   // told when the destination changes, since a card may be the destination
        const WindowsLink &windows; // the folder chooser
        const ModelWork &work;      // once it is closed, nothing is read any more
        std::function<bool()> isBusy; // an offload runs: the destination stays as it is
        Reader reader;              // none: DestinationFacts::read
        // The UUID of the file system that holds a folder now (empty: none, or no folder), asked on the reading
        // threads; none: from the mount table and udev, as FolderBookmark reads it.
        std::function<QString(const QString &folderPath)> driveUuid;
    };

    explicit DestinationController(Parts parts, QObject *parent = nullptr);

    // The destination folder as last read: the one source of its existence, read-only state and space, for the
    // blocker and the gauge alike. Read again when the destination or the mounts change, after each scan, at each
    // start and each run's end, when a window of the application is activated, and while an offload is ready to
    // start or a finished run's row is up: every few seconds and whenever the folder or its parent changes, so that
    // space freed or a folder made outside Orvel unblocks the offload, and copies deleted show in the space gauge.
    std::optional<DestinationFacts> facts() const { return m_facts; }
    // The folder the facts were read for (the destination may have changed since).
    std::optional<QString> factsPath() const { return m_factsPath; }
    // An offload runs: the destination stays as it is, and nothing offers to change it.
    bool isBusy() const { return m_isBusy && m_isBusy(); }
    const Reader &reader() const { return m_readings.reader(); }
    // The facts of every folder read, the destination's and the favorites'.
    DestinationReadings &readings() { return m_readings; }
    DestinationStore &destinations() const { return m_destinations; }
    // Reads the facts again off the main thread. While a read of the same folder runs, it is read once more when that
    // one answers, so that a hung folder never holds more than one thread.
    void refresh();
    // Facts read by someone else (the start reads them with its plan); any reading still running is older.
    void takeFacts(const QString &path, const DestinationFacts &facts);
    // The drive mounted at `mountPoint` went: a destination on it is not connected from now on, without waiting for
    // a reading still under way there, which may hang on the drive as it goes.
    void driveGone(const QString &mountPoint);
    // Starts or stops the periodic reading and the watch of the destination as the card waits on screen (an offload
    // ready, or a finished run's row up) or not.
    void followReadiness(bool ready);
    // How often the facts are read while an offload is ready.
    static constexpr int rereadMsecs = 3000;
    // The names shown, planned into folders relative to the destination: while an offload is ready, each of those
    // folders is watched with the folders above it, so that a file or folder appearing there or going plans the names
    // again (contentsChanged).
    void watchPlan(const QList<PlannedFile> &plan);

    void useFavorite(const FavoriteDestination &favorite);
    void chooseOtherDestination();
    bool useDroppedFolder(const QString &path);
    // A folder that is no favorite becomes the destination, as it is spelled.
    void useFolder(const QString &path);
    void addCurrentDestinationToFavorites();

    // The destination and the favourites, each with the UUID of its drive when known: the drives that are no cards.
    // A folder of them whose drive is known is read as there only on that drive (see onTheirDrives).
    QList<VolumeWatcher::HeldFolder> heldFolders() const;

Q_SIGNALS:
    void factsChanged();
    // The destination in use or the favorites it is chosen from changed.
    void destinationChanged();
    // Something appeared or went in a watched folder of the destination.
    void contentsChanged();
    // After a drive came or went, the look for where the destination's folder went is over, whether it moved or not.
    void destinationDriveLookedFor();

private:
    void readingChanged(const QString &path);
    void folderChanged(const QString &path);
    void checkPlanNames(const QStringList &folders);
    void applyFacts(const QString &path, const DestinationFacts &facts);
    void watch();
    // Notes which drive holds the destination: a favourite's bookmark when the destination is one, else one made off
    // the main thread.
    void noteDestinationDrive();
    // A drive came or went: the destination is looked for on its own drive, wherever that is mounted now.
    void followDestinationDrive();

    bool isShutDown() const;

    // The UUIDs of the held folders' drives by path, shared with the reading threads.
    struct HeldDrives;
    // Reads as `reader` does, but a held folder whose drive is known is there only on that drive: another drive of its
    // label mounted where that drive was shows a folder at the same path, which is not the one held, and copies made
    // there would be on the wrong drive (a card, even).
    static Reader onTheirDrives(Reader reader, std::shared_ptr<HeldDrives> held,
                                std::function<QString(const QString &)> driveUuid);
    // Takes the held folders' drives as they are now; the folders whose drive changed are read again.
    void noteHeldDrives();

    AppSettings &m_settings;
    DestinationStore &m_destinations;
    VolumeWatcher &m_watcher;
    const WindowsLink &m_windows;
    const ModelWork &m_work;
    const std::function<bool()> m_isBusy;
    const std::shared_ptr<HeldDrives> m_heldDrives; // before the readings, whose reader holds it
    DestinationReadings m_readings;
    std::optional<DestinationFacts> m_facts;
    std::optional<QString> m_factsPath;
    QTimer *m_timer = nullptr;
    QFileSystemWatcher *m_watch = nullptr;
    QStringList m_planFolders;
    QList<PlannedFile> m_plan;
};
