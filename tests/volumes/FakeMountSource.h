/*
 * Serves mounts from a list of paths and a table of facts that the test controls. mount() and
 * unmount() update both before they emit, so a directly connected slot that asks back already sees
 * the new state.
 */
#pragma once

#include "volumes/MountSource.h"

#include <QHash>

// Mounts that a test makes and removes by hand.
class FakeMountSource : public MountSource
{
    Q_OBJECT

public:
    int starts = 0;
    QStringList listing;                       // what mountedVolumes() answers
    QHash<QString, VolumeFacts> volumeFacts;   // a path without an entry cannot be read

    void start() override { ++starts; }
    QStringList mountedVolumes() const override { return listing; }
    std::optional<VolumeFacts> facts(const QString &path) const override
    {
        if (!volumeFacts.contains(path))
            return std::nullopt;
        return volumeFacts.value(path);
    }

    static VolumeFacts card(const QString &label, const std::optional<QString> &uuid = std::nullopt,
                            const std::optional<QString> &device = std::nullopt)
    {
        VolumeFacts facts;
        // An empty label leaves the name as VolumeFacts starts it, to stand for a volume without
        // one.
        if (!label.isEmpty())
            facts.name = label;
        facts.uuid = uuid;
        facts.device = device;
        facts.isRemovable = true;
        facts.isEjectable = true;
        return facts;
    }

    void mount(const QString &path, const VolumeFacts &facts)
    {
        volumeFacts.insert(path, facts);
        // Mounting a path twice lists it twice but replaces its facts; one unmount removes both
        // entries.
        listing.append(path);
        Q_EMIT mounted(path);
    }
    void unmount(const QString &path)
    {
        volumeFacts.remove(path);
        listing.removeAll(path);
        Q_EMIT unmounted(path);
    }
};
