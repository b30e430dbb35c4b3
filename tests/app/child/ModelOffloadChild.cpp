// One offload through the application model in a process of its own, for tests that kill it at any instant. It runs
// what the application runs, in its order: the model is built on the stores of the data folder (recovering what an
// earlier run left), the card is found already mounted and selected, scanned and classified, and the offload is
// started, planned, copied and recorded; then it waits for the ledger.
//   orvel_model_offload_child <card folder under /media> <destination> <data folder>
// It prints a line "step <name>" as it reaches each step (started, ready: recovered and scanned, copying, finished,
// recorded), at once, so that the test that kills it can tell where each run was and how long each step took.
// Exit status: 0 when every planned file was copied or nothing was left to copy, 1 when a file failed, 2 on misuse,
// 3 when the ledger could not be written, 4 when the model never got as far as a session.
#include "app/ModelFixture.h"
#include "platform/ProcessEnd.h"
#include "support/HangLimit.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

namespace {

void step(const char *name)
{
    std::printf("step %s\n", name);
    std::fflush(stdout);
}

int offload(const QStringList &arguments)
{
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: orvel_model_offload_child <card folder> <destination> <data folder>\n");
        return 2;
    }
    const QString cardRoot = arguments[1];
    const QString data = arguments[3];

    DefaultsStore defaults(data + QStringLiteral("/Orvel.conf"));
    auto source = std::make_unique<ModelMountSource>();
    source->add(cardRoot, QStringLiteral("KILLCARD"), QStringLiteral("0000-KILL"));
    AppModel::Parts parts = quietParts(data, &defaults);
    parts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
    parts.ejector = std::make_shared<FakeEjector>();
    parts.durationReader = std::make_shared<GatedReader>();
    AppModel model(std::move(parts));
    FakeWindows windows;
    model.setWindows(&windows);
    model.settings().setDestinationPath(arguments[2]);
    model.settings().setLastProject(QStringLiteral("Kill"));
    model.settings().setSkipShortClips(false);

    const auto session = [&] { return model.cardController().session(); };
    if (!waitUntil([&] { return session() && !model.cardController().isScanning(); }))
        return 4;
    step("ready");
    if (session()->newClips().isEmpty()) {
        std::printf("nothing to copy\n");
        return model.ledger().waitForSaved() ? 0 : 3;
    }
    if (!waitUntil([&] { return !model.offloadController().offloadBlocker(); })) {
        std::printf("blocked: %s\n", qPrintable(model.offloadController().offloadBlocker().value_or(QString())));
        return 1;
    }
    model.offloadController().startOffload();
    step("copying");
    if (!waitUntil([&] { return session()->phase() == OffloadSession::Phase::finished; }, 2 * HangLimit::copyMsecs))
        return 4;
    step("finished");
    if (!model.ledger().waitForSaved())
        return 3;
    step("recorded");
    const std::optional<OffloadSummary> summary = session()->summary();
    if (!summary)
        return 4;
    std::printf("copied %lld failed %lld\n", qlonglong(summary->copied), qlonglong(summary->failed));
    for (const QString &failure : summary->failures)
        std::printf("%s\n", qPrintable(failure));
    return summary->failed == 0 ? 0 : 1;
}

} // namespace

// The model and its stores go before the end, which leaves as a test program does: after the background work, and
// without destroying the application under a thread on its last instructions.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    step("started");
    const int status = offload(application.arguments());
    (void)ProcessEnd::waitForBackgroundWork(QDeadlineTimer(HangLimit::msecs));
    ProcessEnd::leaveNow(status);
}
