/*
 * Takes copies from the shared tasks in plan order, digests each while it may still be being
 * written, and stores the outcome under the tasks' lock.
 */
#include "engine/CopyVerifier.h"

#include "engine/Copier.h"
#include "engine/CopyTasks.h"

#include <QFile>
#include <QFileInfo>

CopyVerifier::CopyVerifier(CopyTasks &tasks) : m_tasks(tasks), m_readBack(Copier::blockSize, Copier::readsInFlight) {}

void CopyVerifier::run(std::stop_token stop)
{
    qsizetype from = 0;
    while (const std::optional<CopyTasks::Reading> next = m_tasks.nextToRead(from, stop)) {
        CopyTask &task = *next->task;
        const int attempt = next->attempt;
        // The callback is tied to this attempt: once `abandonCopy` bumps the number, it yields
        // none rather than ranges of a newer partial file.
        const CopyResult result = m_readBack.digest(
            task.folder->get(), QFile::encodeName(task.partialName), task.partialName,
            [&](qint64 beyond, bool wait) { return m_tasks.readable(task, attempt, beyond, wait, stop); }, stop);
        bool again = false;
        m_tasks.update(task, [&](CopyTask &t) {
            // Cleared before any early return, because `abandonCopy` and `release` wait for it
            // without a stop token.
            t.reading = false;
            if (t.copyError || stop.stop_requested())
                return;
            // That copy was given up, and the file may be tried again: its next copy is read back afresh.
            if (t.attempt != attempt) {
                again = true;
                return;
            }
            if (!result.ok())
                t.verifyError = result.error;
            else if (result.digest != t.sourceDigest)
                t.verifyError = CopierError{CopierError::checksumMismatch, QFileInfo(t.file->clip.url).fileName()};
            else
                t.verified = true;
        });
        if (stop.stop_requested())
            return;
        // If task 5's copy was given up, `from` stays 5 and `nextToRead` waits for its new partial
        // file or its error; otherwise it becomes 6.
        from = again ? next->index : next->index + 1;
    }
}
