/*
 * Builds an AppModel for tests out of temporary stores and hand-driven fakes. quietParts gathers
 * the parts, ModelRig adds its own fakes and builds the model from them, and rigWithLedger does
 * the same on a ledger the caller names. A test then mounts a path through the rig's mount source,
 * waits for the session that the scan brings, and runs an offload to its summary.
 */
#include "app/ModelFixture.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Emits nothing, so the volume is found only by asking for mountedVolumes(). Adding a path again
// replaces its facts but lists it twice.
void ModelMountSource::add(const QString &path, const QString &label, const std::optional<QString> &uuid)
{
    VolumeFacts facts;
    facts.name = label;
    facts.uuid = uuid;
    facts.isRemovable = true;
    facts.isEjectable = true;
    volumeFacts.insert(path, facts);
    listing.append(path);
}

void ModelMountSource::mount(const QString &path, const QString &label, const std::optional<QString> &uuid)
{
    // Recorded before the signal, so that a slot asking for the path's facts already finds them.
    add(path, label, uuid);
    Q_EMIT mounted(path);
}

void ModelMountSource::unmount(const QString &path)
{
    volumeFacts.remove(path);
    listing.removeAll(path);
    Q_EMIT unmounted(path);
}

CardFolder::CardFolder() : m_dir(QStringLiteral("/media/orvel-model-test-XXXXXX"))
{
}

QString CardFolder::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = root() + u'/' + relative;
    // QFile makes no folders, so a name such as DCIM/IMG_0.JPG needs its parent made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An empty path tells the caller that the file could not be opened or took fewer bytes than
    // given.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

AppModel::Parts quietParts(const QString &folder, Defaults *defaults)
{
    AppModel::Parts parts;
    parts.defaults = defaults;
    parts.testHost = true;
    parts.ledger = std::make_shared<Ledger>(folder + QStringLiteral("/ledger.json"));
    parts.cameras = std::make_unique<CameraStore>(folder + QStringLiteral("/cameras.json"));
    parts.destinations = std::make_unique<DestinationStore>(folder + QStringLiteral("/destinations.json"));
    parts.presets = std::make_unique<PresetStore>(std::nullopt);
    parts.heldCardRecord = folder + QStringLiteral("/held-card.json");
    auto prompter = std::make_unique<ImportPrompter>(false);
    prompter->presentOverride = [](const CardVolume &) {};
    parts.importPrompter = std::move(prompter);
    return parts;
}

ModelRig::ModelRig(const std::function<void(AppModel::Parts &, ModelRig &)> &adjust)
{
    defaults = std::make_unique<DefaultsStore>(path(QStringLiteral("Orvel.conf")));
    auto source = std::make_unique<ModelMountSource>();
    // The watcher takes ownership below, so this plain pointer lasts only as long as the source it
    // points to.
    mounts = source.get();
    AppModel::Parts parts = quietParts(folder.path(), defaults.get());
    parts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
    parts.ejector = ejector;
    parts.durationReader = reader;
    // Runs after the rig's own choices, so whatever it sets replaces them.
    if (adjust)
        adjust(parts, *this);
    model = std::make_unique<AppModel>(std::move(parts));
    model->setWindows(&windows);
}

ModelRig::~ModelRig()
{
    // Both gates open before the model goes, so that a read or an eject still waiting on one can
    // end.
    reader->release();
    ejector->gate.release(1000);
    model.reset();
}

bool ModelRig::waitForSession(const QString &cardPath, int msecs)
{
    return waitUntil(
        [&] {
            return model->cardController().session() && model->cardController().session()->card().url == cardPath
                && !model->cardController().isScanning();
        },
        msecs);
}

std::optional<OffloadSummary> ModelRig::offload()
{
    if (!waitUntil([&] { return !model->offloadController().offloadBlocker(); }))
        return std::nullopt;
    model->offloadController().startOffload();
    const auto finished = [&] {
        return model->cardController().session()
            && model->cardController().session()->phase() == OffloadSession::Phase::finished;
    };
    // The ledger is waited for only after the run has finished; a timeout in either gives no
    // summary.
    if (!waitUntil(finished, HangLimit::copyMsecs) || !model->ledger().waitForSaved(QDeadlineTimer(HangLimit::msecs)))
        return std::nullopt;
    return model->cardController().session()->summary();
}

AppMainWindowModel::Sources ModelRig::windowSources() const
{
    return {model->watcher(),       model->settings(),          model->cardController(),   model->cardActions(),
            model->cardQuestions(), model->historyController(), model->offloadController(), model->heldCards(), model->statusLine()};
}

AppModelMediaHost::Sources ModelRig::mediaSources() const
{
    return {model->cardController(), model->settings(), model->ledger(), model->cameras(), model->offloadController()};
}

std::unique_ptr<ModelRig> rigWithLedger(const QString &ledgerPath, const QString &destination, const QString &project)
{
    // The path is captured by reference, which holds because the constructor calls this before it
    // returns.
    auto rig = std::make_unique<ModelRig>(
        [&](AppModel::Parts &parts, ModelRig &) { parts.ledger = std::make_shared<Ledger>(ledgerPath); });
    rig->model->settings().setDestinationPath(destination);
    rig->model->settings().setLastProject(project);
    rig->model->settings().setSkipShortClips(false);
    return rig;
}
