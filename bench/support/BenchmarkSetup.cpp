/*
 * Prepares the two callbacks with which the application is built, and later feeds it cards.
 * Nothing is created in setup() itself: the mount source comes into being when the parts callback
 * runs, and only then can mount() be used. Both callbacks hold this object's address, so it must
 * outlive them and stay where it is.
 */
#include "support/BenchmarkSetup.h"

#include "app/ModelFixture.h"
#include "volumes/VolumeWatcher.h"

BenchmarkSetup::BenchmarkSetup(QString destination, bool oneSecondClips)
    : m_destination(std::move(destination)), m_oneSecondClips(oneSecondClips)
{
}

RunningApp::Setup BenchmarkSetup::setup(std::function<void(AppModel::Parts &, const QString &folder)> parts,
                                        std::function<void(AppModel &)> settings)
{
    RunningApp::Setup setup;
    setup.parts = [this, parts = std::move(parts)](AppModel::Parts &modelParts, const QString &folder) {
        auto source = std::make_unique<ModelMountSource>();
        // Taken before the move empties `source`. The watcher owns the mount source from then on,
        // so this pointer is good only while the watcher lives.
        m_mounts = source.get();
        modelParts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
        if (m_oneSecondClips)
            modelParts.durationReader = std::make_shared<GatedReader>();
        if (parts)
            parts(modelParts, folder);
    };
    setup.settings = [this, settings = std::move(settings)](AppModel &model) {
        model.settings().setLastProject(QStringLiteral("Bench"));
        model.settings().setDestinationPath(m_destination);
        if (settings)
            settings(model);
    };
    return setup;
}

void BenchmarkSetup::mount(const QString &root, const QString &label) const
{
    m_mounts->mount(root, label);
}
