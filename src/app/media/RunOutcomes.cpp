/*
 * Matches the summary's failure sentences to the files of the plan once a run has finished, then
 * answers per file from those copies without going back to the session.
 */
#include "app/media/RunOutcomes.h"

#include "engine/OffloadSession.h"

RunOutcomes RunOutcomes::of(const OffloadSession &session)
{
    RunOutcomes outcomes;
    const std::optional<OffloadSummary> summary = session.summary();
    const std::optional<QList<PlannedFile>> plan = session.plan();
    // The empty result keeps m_ended false, which makes notCopied() answer none for every file.
    if (session.phase() != OffloadSession::Phase::finished || !summary || !plan)
        return outcomes;
    outcomes.m_ended = true;
    outcomes.m_verified = session.verifiedIDs();
    outcomes.m_planned.reserve(plan->size());
    for (const PlannedFile &file : *plan)
        outcomes.m_planned.insert(file.id());
    const QString separator = QStringLiteral(": ");
    // For "A: B.MOV: disk full" the first split gives "A", which is not planned, and the next
    // gives "A: B.MOV" with the reason "disk full". A line that names no planned file is dropped.
    for (const QString &line : summary->failures) {
        // A path may hold ": " itself: the first split that names a planned file is the one.
        for (qsizetype at = line.indexOf(separator); at >= 0; at = line.indexOf(separator, at + 1)) {
            const QString id = line.left(at);
            if (outcomes.m_planned.contains(id)) {
                outcomes.m_failures.insert(id, line.mid(at + separator.size()));
                break;
            }
        }
    }
    return outcomes;
}

std::optional<RunOutcomes::NotCopied> RunOutcomes::notCopied(const QString &id) const
{
    // Being verified outweighs a recorded failure.
    if (!m_ended || !m_planned.contains(id) || m_verified.contains(id))
        return std::nullopt;
    if (const auto failure = m_failures.constFind(id); failure != m_failures.constEnd())
        return NotCopied{true, *failure};
    return NotCopied{false, notReachedReason()};
}

QString RunOutcomes::notReachedReason()
{
    return QStringLiteral("Not copied, because the offload stopped before it.");
}
