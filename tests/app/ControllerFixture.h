#pragma once

#include "app/AppWindows.h"
#include "app/history/HistoryController.h"
#include "app/ModelFixture.h"
#include "app/ModelWork.h"
#include "app/StatusLine.h"
#include "app/presets/PresetController.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/cards/CardJudge.h"
#include "app/cards/CardQuestions.h"
#include "app/cards/CardScanner.h"
#include "app/cards/LeftCards.h"
#include "app/destination/DestinationController.h"
#include "app/offload/OffloadController.h"
#include "app/support/SupportPromptStore.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    StatusLine status;
    std::shared_ptr<FakeEjector> ejector = std::make_shared<FakeEjector>();
    std::shared_ptr<GatedReader> reader = std::make_shared<GatedReader>();
    bool busy = false;
    int copyWatchPeriodMsecs = CopyWatch::periodMsecs;
    ModelWork work;
    CardScanner scanner{ledger, settings, work, reader};
    LeftCards left{watcher};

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
        (void)work.finish(QDeadlineTimer(HangLimit::msecs));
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
        CardController::Parts parts{settings, scanner, left, watcher, prompter, windows, work};
        parts.testHost = true;
        return parts;
    }
    CardQuestions::Parts questionParts(CardController &cards) { return {cards, watcher, windows, status}; }
    // Erasing goes through `formatter`; none: one that erases nothing.
    CardActions::Parts actionParts(CardController &cards, CardQuestions &questions,
                                   std::shared_ptr<const CardFormatter> formatter = {})
    {
        CardActions::Parts parts{settings, ledger, prompter, windows, status, work, cards, watcher, scanner, left, questions};
        parts.heldCardRecord = path(QStringLiteral("held-card.json"));
        parts.formatter = formatter ? std::move(formatter) : std::make_shared<CardFormatter>(nullptr, nullptr);
        parts.ejector = ejector;
        return parts;
    }
    CardJudge::Parts judgeParts(CardController &cards, CardActions &actions, CardQuestions &questions)
    {
        return {ledger, work, cards, left, actions, questions, copyWatchPeriodMsecs};
    }
    HistoryController::Parts historyParts(CardController &cards, CardQuestions &questions, CardActions &actions)
    {
        return {*ledger, supportPrompt, windows, work, cards, left, questions, actions, isBusy()};
    }
};

// The card controller and the parts built on it, each from what it uses, as the model builds them.
struct CardSet
{
    explicit CardSet(ControllerParts &parts, std::shared_ptr<const CardFormatter> formatter = {})
        : cards(parts.cardParts()),
          questions(parts.questionParts(cards)),
          actions(parts.actionParts(cards, questions, std::move(formatter))),
          judge(parts.judgeParts(cards, actions, questions))
    {
    }

    CardController cards;
    CardQuestions questions;
    CardActions actions;
    CardJudge judge;
};

// The card's clip at `relativePath`.
inline Clip clipAt(const CardInventory &inventory, const QString &relativePath)
{
    for (const QList<Clip> *list : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        for (const Clip &clip : *list)
            if (clip.relativePath == relativePath)
                return clip;
    return {};
}

// A verified copy of `clip` at `copyPath`, which the test may or may not have written.
inline LedgerEntry copyOf(const Clip &clip, const QString &identity, const QString &copyPath)
{
    return LedgerEntry{clip.ledgerKey(identity), QStringLiteral("CARD"), clip.relativePath, copyPath, clip.size,
                       QString(64, u'0'), QDateTime::currentDateTimeUtc()};
}

inline bool writeCopy(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
