#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class OffloadSession;

// What a finished run did with the files it had planned but did not copy, file by file: each failed with the run's
// sentence for it, or was not reached because the run stopped first. The run's summary names a failed file by the
// relative path its sentence begins with; the files of the plan tell where that path ends.
class RunOutcomes
{
public:
    struct NotCopied
    {
        bool failed = false; // else the run stopped before it
        QString reason;      // the sentence shown for it

        friend bool operator==(const NotCopied &, const NotCopied &) = default;
    };

    // Nothing while the session has no run that ended.
    static RunOutcomes of(const OffloadSession &session);

    // None for a file the run copied, or did not have in its plan.
    std::optional<NotCopied> notCopied(const QString &id) const;

    static QString notReachedReason();

private:
    bool m_ended = false;
    QSet<QString> m_planned;
    QSet<QString> m_verified;
    QHash<QString, QString> m_failures; // relative path → the run's sentence
};
