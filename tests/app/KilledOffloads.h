#pragma once

#include <QString>
#include <QStringList>

// Offloads a card folder with the application model in a child process that is killed again and again at random
// instants, each next child starting as the application starts and going on, until one finishes. Then checks what a
// user counts on: every card file has exactly one verified copy, recorded exactly once, and nothing else of ours lies
// at the destination. Whole offloads into fresh destinations are repeated until `kills` kills have been made; an
// offload none of whose kills cut its copy short (came after the copy began, with files left for the next run to copy)
// fails, as its recovery never met what such a kill leaves. Each run is a line on standard output, written as it goes:
// when it was to be killed, when it reached each step (started, ready once recovered and scanned, copying, finished,
// recorded) and how it ended; a run still going a minute after its launch is stuck and fails the test, naming the
// offload, the run and the last step it reached.
namespace KilledOffloads {

struct Outcome
{
    int kills = 0;
    int offloads = 0;
    QStringList faults; // empty when all is well
};

// `cardRoot` is a folder the model takes for a mounted card (below /media). Each offload goes into a fresh folder below
// `destinations`, with its ledger and settings in a fresh folder below `dataRoot`.
Outcome run(const QString &cardRoot, const QString &destinations, const QString &dataRoot, int kills, quint32 seed);

} // namespace KilledOffloads
