#pragma once

#include <QString>

// Why one copy did not end as a verified file at its final name. The first three kinds are the copier's own refusals
// and verdicts; a cancelled copy and a failed file operation carry the cause as well, so that a caller can tell a
// stop the user asked for from a fault and show the fault's sentence. The last three are the offload's: a source that
// changed under the copy, a destination that is no longer the file system the offload started on, and a copy that
// could not be noted in the copy journal. Then a file the offload never reached because it stopped first, and last a
// file that failed because its card had been removed: the user is told that, whatever the system said.
struct CopierError
{
    enum Kind {
        destinationExists, // name: the final file name
        couldNotCreate,    // name: the partial file's name, suffix included
        checksumMismatch,  // name: the source file's name
        cancelled,         // the running task was asked to stop
        fileOperation,     // name: the file the operation touched; code: its errno; detail: the failed step
        sourceChanged,     // name: the source file's name
        destinationGone,   // name: the destination folder's name
        notJournalled,     // detail: the journal's own sentence
        notReached,        // name: the destination folder's name
        cardRemoved,       // no name: the sentence is the same for every file of the card
    };

    Kind kind = fileOperation;
    QString name;
    int code = 0;
    QString detail;

    static CopierError fileFailure(const QString &name, const QString &step, int code);

    // The user's sentence for this failure, as the offload summary shows it.
    QString description() const;

    friend bool operator==(const CopierError &, const CopierError &) = default;
};
