#pragma once

#include "app/AppWindows.h"
#include "app/history/HistoryController.h"
#include "app/ModelFixture.h"
#include "app/ModelWork.h"
#include "app/presets/PresetController.h"
#include "app/cards/CardController.h"
#include "app/destination/DestinationController.h"
#include "app/offload/OffloadController.h"
#include "app/support/SupportPromptStore.h"

#include <memory>

// What the controllers are built from, without the application model: stores in a temporary folder, a watcher on a
// mount source the test drives, a silent prompter, fake windows and the model's kind of background work. Each
// controller is made by the test from these, with only the siblings it names.
struct ControllerParts
{
    QTemporaryDir folder;
    AppSettings settings{nullptr};
    std::shared_ptr<Ledger> ledger = std::make_shared<Ledger>(folder.path() + QStringLiteral("/ledger.json"));
    CameraStore cameras{folder.path() + QStringLiteral("/cameras.json")};
    DestinationStore destinations{folder.path() + QStringLiteral("/destinations.json")};
    PresetStore presets{std::nullopt};
    SupportPromptStore supportPrompt{nullptr};
    ModelMountSource *mounts = new ModelMountSource;
    VolumeWatcher watcher{std::unique_ptr<MountSource>(mounts)};
    ImportPrompter prompter{false};
    FakeWindows fakeWindows;
    WindowsLink windows;
    std::shared_ptr<FakeEjector> ejector = std::make_shared<FakeEjector>();
    std::shared_ptr<GatedReader> reader = std::make_shared<GatedReader>();
    bool busy = false;
    ModelWork work;

    // One worker runs the jobs in the order they were started: a job the test starts after the controllers' own then
    // tells it that theirs have run.
    explicit ControllerParts(int workers = 4)
        : work(QStringLiteral("the controllers' work"), workers, 5000)
    {
        prompter.presentOverride = [](const CardVolume &) {};
        windows.set(&fakeWindows);
    }
    ~ControllerParts()
    {
        reader->release();
        ejector->gate.release(1000);
        (void)work.finish(QDeadlineTimer(5000));
    }
    QString path(const QString &name) const { return folder.path() + u'/' + name; }
    std::function<bool()> isBusy()
    {
        return [this] { return busy; };
    }

    DestinationController::Parts destinationParts(DestinationController::Reader read = {})
    {
        return {settings, destinations, watcher, windows, work, isBusy(), std::move(read)};
    }
    CardController::Parts cardParts()
    {
        CardController::Parts parts{settings, ledger, watcher, prompter, windows, work};
        parts.formatter = std::make_shared<CardFormatter>(nullptr, nullptr);
        parts.ejector = ejector;
        parts.durationReader = reader;
        parts.testHost = true;
        return parts;
    }
    HistoryController::Parts historyParts(CardController &cards)
    {
        return {*ledger, supportPrompt, windows, work, cards, isBusy()};
    }
};
