#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

// Offloads a card folder with the application model in a child process that is killed again and again at random
// instants, each next child starting as the application starts and going on, until one finishes. Then checks what a
// user counts on: every card file has exactly one verified copy, recorded exactly once, and nothing else of ours lies
// at the destination. Whole offloads into fresh destinations are repeated while kills are wanted (see Work); an
// offload none of whose kills cut its copy short (came after the copy began, with files left for the next run to copy)
// fails, as its recovery never met what such a kill leaves. Each run is a line on standard output, written as it goes:
// when it was to be killed, when it reached each step (started, ready once recovered and scanned, copying, finished,
// recorded) and how it ended; a run that goes a step limit without a word, or that is still going when the test's
// time is up, is stuck and fails the test, naming the offload, the run and the last step it reached.
namespace KilledOffloads {

// How many kills a test makes. A busy machine makes each run slower, mostly its start: the kills go on as long as the
// machine gives them time, up to `most`, and the test fails only when even `least` kills, one of them cutting a copy
// short, do not fit before `finishBy`.
struct Work
{
    int most = 0;
    int least = 0;
    // No new kill is made this long after the first run's launch once `least` kills have cut a copy short: the rest of
    // the test's time goes to the runs that finish the offload in hand and to its checks.
    qint64 killingMsecs = 0;
    // When the test must have ended, ahead of the test runner's own limit: a run still going then is stuck.
    QDeadlineTimer finishBy;
};

struct Outcome
{
    int kills = 0;
    int offloads = 0;
    QStringList faults; // empty when all is well
};

// `cardRoot` is a folder the model takes for a mounted card (below /media). Each offload goes into a fresh folder below
// `destinations`, with its ledger and settings in a fresh folder below `dataRoot`.
Outcome run(const QString &cardRoot, const QString &destinations, const QString &dataRoot, const Work &work,
            quint32 seed);

} // namespace KilledOffloads
