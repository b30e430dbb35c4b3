#pragma once

#include "volumes/MountSource.h"

#include <QSet>

#include <functional>
#include <memory>

class VolumeWatcher;

// The system's real mounts, followed as the application follows them, narrowed to the card images this test program
// made (CardImage): the other cards of the machine (a card in a reader, the cards of the test programs running beside
// it) neither reach the application under test, nor take its selection, nor are held busy by its scans. An application
// in a process of the test's own is given the one card it may see instead.
class TestCardsMountSource : public MountSource
{
public:
    TestCardsMountSource();
    explicit TestCardsMountSource(std::function<bool(const QString &mountPoint)> isOurs);
    ~TestCardsMountSource() override;

    void start() override;
    QStringList mountedVolumes() const override;
    std::optional<VolumeFacts> facts(const QString &path) const override;
    void catchUp() override;

private:
    std::function<bool(const QString &mountPoint)> m_isOurs;
    std::unique_ptr<MountSource> m_system;
    mutable QSet<QString> m_reported; // mounted as far as the application heard; only these are reported unmounted
};

// A volume watcher on TestCardsMountSource.
std::unique_ptr<VolumeWatcher> testCardsWatcher();
