/*
 * Passes on the system's mounts and unmounts for the paths that a predicate accepts, by default
 * the test program's own card images. Paths let through, by signal or by listing, are remembered
 * in one set, which decides later whether an unmount is passed on.
 */
#include "TestCardsMountSource.h"

#include "support/CardImage.h"
#include "volumes/SystemMountSource.h"
#include "volumes/VolumeWatcher.h"

TestCardsMountSource::TestCardsMountSource() : TestCardsMountSource(&CardImage::isOwnCard)
{
}

TestCardsMountSource::TestCardsMountSource(std::function<bool(const QString &mountPoint)> isOurs)
    : m_isOurs(std::move(isOurs)), m_system(std::make_unique<SystemMountSource>())
{
    connect(m_system.get(), &MountSource::mounted, this, [this](const QString &path) {
        if (!m_isOurs(path))
            return;
        m_reported.insert(path);
        Q_EMIT mounted(path);
    });
    // The mount table no longer says whose a path was once it is unmounted: what was reported tells.
    connect(m_system.get(), &MountSource::unmounted, this, [this](const QString &path) {
        // Removing also forgets the path, so a second unmount without a new mount is not passed
        // on.
        if (m_reported.remove(path))
            Q_EMIT unmounted(path);
    });
}

TestCardsMountSource::~TestCardsMountSource() = default;

void TestCardsMountSource::start()
{
    m_system->start();
}

QStringList TestCardsMountSource::mountedVolumes() const
{
    QStringList ours;
    for (const QString &path : m_system->mountedVolumes())
        if (m_isOurs(path))
            ours << path;
    // A listed card counts as reported too. Without this, the unmount of a card that was mounted
    // before start() would be swallowed.
    for (const QString &path : ours)
        m_reported.insert(path);
    return ours;
}

void TestCardsMountSource::catchUp()
{
    m_system->catchUp();
}

std::optional<VolumeFacts> TestCardsMountSource::facts(const QString &path) const
{
    return m_system->facts(path);
}

std::unique_ptr<VolumeWatcher> testCardsWatcher()
{
    return std::make_unique<VolumeWatcher>(std::make_unique<TestCardsMountSource>());
}
