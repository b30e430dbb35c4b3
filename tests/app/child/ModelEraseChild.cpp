// One erase through the application model in a process of its own, for tests that kill it while it holds the card:
// the card mounted at the given place is offloaded whole, then erased as the user's confirmed Format erases it, with
// the real formatter and UDisks2. It prints a line "step <name>" as it reaches each step (ready, offloaded, and either
// busy, at its first answer that another program holds the card, or held, once the card is held still read-only and
// its check reads it: the check then waits for ever, for the test to kill it; with "through", it reads on and the
// erase goes on to the format, for the test to kill it there).
//   orvel_model_erase_child <card's mount point> <destination> <data folder> [through]
// Exit status: 0 when the erase ended by itself, 2 on misuse, 4 when it never got as far as an erase.
#include "app/ModelFixture.h"
#include "app/TestCardsMountSource.h"
#include "platform/ProcessEnd.h"
#include "support/HangLimit.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <atomic>
#include <cstdio>

namespace {

void step(const char *name)
{
    std::printf("step %s\n", name);
    std::fflush(stdout);
}

int erase(const QStringList &arguments)
{
    const bool through = arguments.size() == 5 && arguments[4] == QStringLiteral("through");
    if (arguments.size() != 4 && !through) {
        std::fprintf(stderr,
                     "usage: orvel_model_erase_child <card's mount point> <destination> <data folder> [through]\n");
        return 2;
    }
    const QString mountPoint = arguments[1];
    const QString data = arguments[3];

    DefaultsStore defaults(data + QStringLiteral("/Orvel.conf"));
    AppModel::Parts parts = quietParts(data, &defaults);
    parts.watcher = std::make_unique<VolumeWatcher>(std::make_unique<TestCardsMountSource>(
        [mountPoint](const QString &path) { return path == mountPoint; }));
    parts.ejector = std::make_shared<FakeEjector>();
    parts.durationReader = std::make_shared<GatedReader>();
    // Asked again far past any test: only the kill ends the wait for a busy card.
    parts.busyPatience.length = std::chrono::hours(1);
    parts.busyPatience.toldBusy = [told = std::make_shared<std::atomic_bool>(false)] {
        if (!told->exchange(true))
            step("busy");
    };
    // The check reads the card where it is held still, read-only: the kill comes while it waits there.
    parts.formatCheckSample = [held = std::make_shared<QSemaphore>(), through,
                               told = std::make_shared<std::atomic_bool>(false)](const QString &path,
                                                                                 const BlockSample::Spans &spans) {
        if (!told->exchange(true))
            step("held");
        if (through)
            return SampleRead::of(path, spans);
        held->acquire();
        return SampleRead{};
    };
    AppModel model(std::move(parts));
    FakeWindows windows;
    model.setWindows(&windows);
    model.settings().setDestinationPath(arguments[2]);
    model.settings().setLastProject(QStringLiteral("Held"));
    model.settings().setEjectAfterOffload(false);

    CardController &cards = model.cardController();
    if (!waitUntil([&] { return cards.session() && !cards.isScanning() && cards.selectedCardID() == mountPoint; }))
        return 4;
    step("ready");
    if (!waitUntil([&] { return !model.offloadController().offloadBlocker(); }))
        return 4;
    model.offloadController().startOffload();
    if (!waitUntil([&] { return cards.session()->phase() == OffloadSession::Phase::finished; }, HangLimit::copyMsecs)
        || !waitUntil([&] { return model.cardActions().canFormatSelectedCard(); }))
        return 4;
    step("offloaded");
    model.cardActions().formatCard(CardRef::of(*cards.selectedCard()));
    if (!waitUntil([&] { return model.cardActions().formatState().kind != FormatState::formatting; },
                   HangLimit::copyMsecs))
        return 4;
    std::printf("ended %s\n", qPrintable(model.cardActions().formatState().text));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    step("started");
    const int status = erase(application.arguments());
    (void)ProcessEnd::waitForBackgroundWork(QDeadlineTimer(HangLimit::msecs));
    ProcessEnd::leaveNow(status);
}
