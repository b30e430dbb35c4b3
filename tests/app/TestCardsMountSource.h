#pragma once

#include "volumes/MountSource.h"

#include <QSet>

#include <memory>

class VolumeWatcher;

// The system's real mounts, followed as the application follows them, narrowed to the card images this test program
// made (CardImage): the other cards of the machine (a card in a reader, the cards of the test programs running beside
// it) neither reach the application under test, nor take its selection, nor are held busy by its scans.
class TestCardsMountSource : public MountSource
{
public:
    TestCardsMountSource();
    ~TestCardsMountSource() override;

    void start() override;
    QStringList mountedVolumes() const override;
    std::optional<VolumeFacts> facts(const QString &path) const override;

private:
    std::unique_ptr<MountSource> m_system;
    mutable QSet<QString> m_reported; // mounted as far as the application heard; only these are reported unmounted
};

// A volume watcher on TestCardsMountSource.
std::unique_ptr<VolumeWatcher> testCardsWatcher();
