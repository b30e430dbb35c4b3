#pragma once

#include "engine/OffloadProgress.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What a running offload tells the main thread, on its way there. The copy reports after every block and every
// file, hundreds of times a second for a card of small files, faster than a busy window takes answers in; one answer
// each queued them by the thousand, and every other answer behind them (the pictures of the tiles in view, the run's
// own end) seconds late. So at most one answer of the run waits at a time, and it carries everything reported since
// the last one was taken: the copies verified meanwhile, in the order they were, then the newest progress. Applied so,
// the session ends each answer where the run stood at its last report. Reported from the run's thread, applied on the
// main thread.
class RunAnswers
{
public:
    struct Verified
    {
        QString destinationPath;
        QString relativePath;
        friend bool operator==(const Verified &, const Verified &) = default;
    };
    // Hears, on the main thread, the copies verified since the last answer (none or more) and the newest progress
    // (none when the run reported none since).
    using Apply = std::function<void(const QList<Verified> &verified, const std::optional<OffloadProgress> &progress)>;

    explicit RunAnswers(Apply apply);

    void progress(const OffloadProgress &progress);
    void verified(const QString &destinationPath, const QString &relativePath);

private:
    struct Waiting
    {
        std::mutex mutex;
        QList<Verified> verified;
        std::optional<OffloadProgress> progress;
        bool answerQueued = false;
        Apply apply;
    };
    // Sends the answer unless one waits already; called with the lock held and let go.
    void answer(std::unique_lock<std::mutex> lock);

    std::shared_ptr<Waiting> m_waiting;
};
