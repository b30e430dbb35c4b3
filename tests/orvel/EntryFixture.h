#pragma once

#include "app/AppModel.h"
#include "stores/DefaultsStore.h"
#include "volumes/MountSource.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Mounts that a test makes and removes by hand.
class HandMounts : public MountSource
{
    Q_OBJECT

public:
    QStringList listing;
    QHash<QString, VolumeFacts> volumeFacts;

    void start() override {}
    QStringList mountedVolumes() const override { return listing; }
    std::optional<VolumeFacts> facts(const QString &path) const override
    {
        if (!volumeFacts.contains(path))
            return std::nullopt;
        return volumeFacts.value(path);
    }
    void mount(const QString &path, const QString &label);
    void unmount(const QString &path);
};

// An application model on temporary stores and hand-made mounts, touching nothing of the desktop.
struct EntryRig
{
    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> defaults;
    HandMounts *mounts = nullptr;
    std::unique_ptr<AppModel> model;

    // `keepRunning` and `showIcon` are the two tray settings at start.
    explicit EntryRig(bool keepRunning = false, bool showIcon = true);
    ~EntryRig();
    QString path(const QString &name) const { return folder.path() + u'/' + name; }
};
