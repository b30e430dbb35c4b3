#include "engine/SessionRun.h"

#include "engine/Offloader.h"
#include "engine/RecordedNames.h"
#include "platform/DeviceWork.h"
#include "scanning/Ledger.h"

#include <QDir>

namespace SessionRun {

void run(OffloadJob job, std::shared_ptr<Ledger> ledger, std::stop_token stop, RunAnswers::Apply answered,
         Ended ended)
{
    Ledger *const book = ledger.get();
    // A destination kept as "/x/Footage/" (a preset, a favourite) would record "/x/Footage//Trip/A.JPG": every path
    // recorded is spelt from the destination, so it is spelt cleanly once here.
    job.destination = QDir::cleanPath(job.destination);
    job.recorded = RecordedNames::below(job.destination, book->entries(), job.card.volumeIdentity(),
                                        CopyPlaces::current());
    RunAnswers answers(std::move(answered));
    const OffloadSummary summary = Offloader::run(
        job, [&answers](const OffloadProgress &progress) { answers.progress(progress); },
        [&answers, book](const LedgerEntry &entry) {
            book->add(entry, true);
            answers.verified(entry.destinationPath, entry.sourceRelativePath);
        },
        stop, &book->journal());
    // A failed save shows in the ledger's lastError; its entries stay in memory and the next save tries again.
    (void)book->waitForSaved();
    DeviceWork::answer([ledger = std::move(ledger), ended = std::move(ended), summary]() mutable {
        ended(summary);
        ledger.reset();
        ended = nullptr;
    });
}

} // namespace SessionRun
