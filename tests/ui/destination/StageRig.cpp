/*
 * Builds the destination stage over a model whose stores lie in a temporary folder, and sends
 * widgets the drag and drop events a desktop would. The constructor fills the model's parts, lets
 * the test change them, then makes the model and after it the view on top. The destructor takes
 * these two down in reverse. The drag helpers send events synchronously, so the widget's answer
 * can be read on return.
 */
#include "StageRig.h"

#include "orvel/ViewParts.h"
#include "support/HangLimit.h"

#include <QApplication>
#include <QTest>

StageRig::StageRig(const std::function<void(AppModel::Parts &, StageRig &)> &adjust, DestinationStageServices services,
                   DestinationReadings::Reader reader)
{
    defaults = std::make_unique<DefaultsStore>(path(QStringLiteral("Orvel.conf")));
    auto source = std::make_unique<ModelMountSource>();
    // Kept before the watcher takes ownership below, so that a test can still drive the mounts.
    // The pointer is good only as long as that source lives.
    mounts = source.get();
    AppModel::Parts parts;
    // The parts get a bare pointer; the rig owns the store and has to keep it until the model is
    // gone.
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
    parts.ejector = std::make_shared<FakeEjector>();
    parts.durationReader = std::make_shared<GatedReader>();
    parts.destinationReader = std::move(reader);
    // Runs once the defaults are in place and before the parts are moved into the model, so a test
    // can replace them here. The rig's model and stage are still null at this point.
    if (adjust)
        adjust(parts, *this);
    model = std::make_unique<BusyModel>(std::move(parts));
    model->setWindows(&windows);
    // Replaces whatever feedback the caller passed, so the rig's own counter is the one used.
    services.feedback = &feedback;
    stage = std::make_unique<DestinationStageView>(ViewParts::destination(*model), std::move(services));
    stage->resize(380, 640);
}

StageRig::~StageRig()
{
    // The view was built on the model, so it has to go first.
    stage.reset();
    model.reset();
}

bool StageRig::waitForSession(const QString &cardPath)
{
    return waitUntil(
        [&] {
            // The session may not exist yet, so it is tested before its card is read.
            return model->cardController().session() && model->cardController().session()->card().url == cardPath
                && !model->cardController().isScanning();
        });
}

// Refused drags never reach a drop in a real session, so a refused enter counts as a refused drop.
bool dropOn(QWidget *target, const QList<QUrl> &urls, QPoint position, const QString &text)
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    // Null means no text at all, while an empty string that is not null is still set as text.
    if (!text.isNull())
        data.setText(text);
    // As the desktop delivers a drop: the drag enters and moves over the widget first.
    QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(position), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

bool dragEnter(QWidget *target, const QMimeData &data, QPoint position)
{
    QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}
