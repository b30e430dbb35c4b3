// A whole offload in a process of its own, for tests that kill it at any instant: recovers what an earlier run left,
// copies every file of the card folder the ledger does not hold yet into the destination, and waits for the ledger.
//   orvel_offload_child <card folder> <destination> <ledger file>
#include "OffloadFixture.h"
#include "engine/Offloader.h"
#include "scanning/Ledger.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: orvel_offload_child <card folder> <destination> <ledger file>\n");
        return 2;
    }
    const QString cardRoot = arguments[1];
    Ledger ledger(arguments[3]);
    const CopyJournal::Recovery recovery = ledger.recoverInterruptedCopies();
    for (const QString &failure : recovery.failures)
        std::fprintf(stderr, "recovery: %s\n", qPrintable(failure));

    OffloadJob job;
    job.card = OffloadFixture::card(cardRoot);
    job.destination = arguments[2];
    const QHash<QString, LedgerEntry> recorded = ledger.entriesByKey();
    const QStringList names = QDir(cardRoot).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const Clip clip = OffloadFixture::clipAt(cardRoot, name);
        if (!recorded.contains(clip.ledgerKey(job.card.volumeIdentity())))
            job.plan.append(OffloadFixture::planned(clip, QStringLiteral("Clips"), name));
    }
    const OffloadSummary summary = Offloader::run(
        job, {}, [&ledger](const LedgerEntry &entry) { ledger.add(entry, true); }, {}, &ledger.journal());
    if (!ledger.waitForSaved())
        return 3;
    std::printf("copied %lld failed %lld\n", qlonglong(summary.copied), qlonglong(summary.failed));
    for (const QString &failure : summary.failures)
        std::printf("%s\n", qPrintable(failure));
    return summary.failed == 0 ? 0 : 1;
}
