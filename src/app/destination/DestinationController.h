#pragma once

#include "app/offload/OffloadBlocker.h"
#include "stores/DestinationStore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppModel;
class QFileSystemWatcher;
class QTimer;

// Where the offload goes: the destination folder's facts as last read, and the user's ways of choosing it (a favorite,
// a folder picked or dropped, the current folder added to the favorites). A main-thread part of the application
// model; the facts are read on the model's workers.
class DestinationController : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<DestinationFacts(const QString &path)>;

    DestinationController(AppModel &model, Reader reader);

    // The destination folder as last read: the one source of its existence, read-only state and space, for the
    // blocker and the gauge alike. Read again when the destination or the mounts change, after each scan, at each
    // start and each run's end, when a window of the application is activated, and while an offload is ready to
    // start: every few seconds and whenever the folder or its parent changes, so that space freed or a folder made
    // outside Orvel unblocks the offload.
    std::optional<DestinationFacts> facts() const { return m_facts; }
    // The folder the facts were read for (the destination may have changed since).
    std::optional<QString> factsPath() const { return m_factsPath; }
    const Reader &reader() const { return m_reader; }
    // Reads the facts again off the main thread. While a read of the same folder runs, it is read once more when that
    // one answers, so that a hung folder never holds more than one thread.
    void refresh();
    // Facts read by someone else (the start reads them with its plan); any reading still running is older.
    void takeFacts(const QString &path, const DestinationFacts &facts);
    // Starts or stops the periodic reading and the watch of the destination as an offload becomes ready or not.
    void followReadiness(bool ready);
    // How often the facts are read while an offload is ready.
    static constexpr int rereadMsecs = 3000;
    // The folders, relative to the destination, that the names shown are planned into: while an offload is ready,
    // each is watched with the folders above it, so that a file or folder appearing there or going plans the names
    // again (contentsChanged).
    void watchPlanFolders(const QStringList &folders);

    void useFavorite(const FavoriteDestination &favorite);
    void chooseOtherDestination();
    bool useDroppedFolder(const QString &path);
    void addCurrentDestinationToFavorites();

Q_SIGNALS:
    void factsChanged();
    // The destination in use or the favorites it is chosen from changed.
    void destinationChanged();
    // Something appeared or went in a watched folder of the destination.
    void contentsChanged();

private:
    void applyFacts(const QString &path, const DestinationFacts &facts);
    void watch();

    AppModel &m_model;
    const Reader m_reader;
    std::optional<DestinationFacts> m_facts;
    std::optional<QString> m_factsPath;
    quint64 m_reading = 0;                // the newest reading asked for; older answers are dropped
    std::optional<QString> m_readPath;    // the folder of the read still running
    quint64 m_readGeneration = 0;         // and its generation
    bool m_rereading = false;             // asked again while it ran
    QTimer *m_timer = nullptr;
    QFileSystemWatcher *m_watch = nullptr;
    QStringList m_planFolders;
};
