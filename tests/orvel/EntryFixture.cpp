#include "orvel/EntryFixture.h"

#include "scanning/DurationReading.h"
#include "app/CardEjector.h"

namespace {

class NoEjector : public CardEjector
{
public:
    Expected<void> eject(const QString &) const override { return {}; }
};

class NoDurations : public DurationReading
{
public:
    std::chrono::milliseconds timeLimit() const override { return std::chrono::seconds(3); }

private:
    std::optional<double> readDuration(const QString &, std::stop_token) const override { return std::nullopt; }
};

} // namespace

void HandMounts::mount(const QString &path, const QString &label)
{
    VolumeFacts facts;
    facts.name = label;
    facts.isRemovable = true;
    facts.isEjectable = true;
    volumeFacts.insert(path, facts);
    listing.append(path);
    Q_EMIT mounted(path);
}

void HandMounts::unmount(const QString &path)
{
    volumeFacts.remove(path);
    listing.removeAll(path);
    Q_EMIT unmounted(path);
}

EntryRig::EntryRig(bool keepRunning, bool showIcon)
{
    defaults = std::make_unique<DefaultsStore>(path(QStringLiteral("Orvel.conf")));
    auto source = std::make_unique<HandMounts>();
    mounts = source.get();
    AppModel::Parts parts;
    parts.defaults = defaults.get();
    parts.testHost = true;
    parts.ledger = std::make_shared<Ledger>(path(QStringLiteral("ledger.json")));
    parts.cameras = std::make_unique<CameraStore>(path(QStringLiteral("cameras.json")));
    parts.destinations = std::make_unique<DestinationStore>(path(QStringLiteral("destinations.json")));
    parts.presets = std::make_unique<PresetStore>(std::nullopt);
    parts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
    auto prompter = std::make_unique<ImportPrompter>(false);
    prompter->presentOverride = [](const CardVolume &) {};
    parts.importPrompter = std::move(prompter);
    parts.ejector = std::make_shared<NoEjector>();
    parts.durationReader = std::make_shared<NoDurations>();
    model = std::make_unique<AppModel>(std::move(parts));
    model->settings().setKeepRunningInMenuBar(keepRunning);
    model->settings().setShowMenuBarIcon(showIcon);
}

EntryRig::~EntryRig()
{
    model.reset();
}
