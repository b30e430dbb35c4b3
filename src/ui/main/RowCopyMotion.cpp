/*
 * Turns successive snapshots of the visible rows into running highlight and check animations.
 * follow() compares each snapshot with the previous one in m_seen and starts a MotionValue where a
 * state changed; each value reports its row through m_changed, and the view then paints from
 * look(). Motions exist only while they run: a row without one is drawn straight from its state.
 * clear() must come before a different list, or rows with the same identifiers would be compared
 * with the old one.
 */
#include "ui/main/RowCopyMotion.h"

#include "ui/theme/FrameTicker.h"
#include "ui/theme/MotionContext.h"
#include "ui/theme/MotionTuning.h"

#include <algorithm>

// Adapts a callback without a row to the one that takes an identifier, so the rest of the class
// deals with one kind.
RowCopyMotion::RowCopyMotion(const MotionContext &context, std::function<void()> changed)
    : RowCopyMotion(context, [changed = std::move(changed)](const QString &) { changed(); })
{
}

RowCopyMotion::RowCopyMotion(const MotionContext &context, std::function<void(const QString &id)> rowChanged)
    : m_context(context), m_changed(std::move(rowChanged))
{
}

RowCopyMotion::~RowCopyMotion() = default;

// `initial` counts only when the row has no motion yet; a running one is returned as it is, so a
// change of direction goes on from the current value.
MotionValue &RowCopyMotion::motion(Motions &motions, const QString &id, double initial)
{
    auto &value = motions[id];
    if (!value)
        value = std::make_unique<MotionValue>(m_context, [this, id] { m_changed(id); }, initial);
    return *value;
}

// Gives the strongest highlight among visible rows that have just stopped being active, or 0 if
// there is none. A row active since 10.0 that ends at 10.1 with its highlight at 0.4 hands on 0.4;
// one that ends at 10.3 hands on nothing.
double RowCopyMotion::handedOn(const QList<Row> &shown, double now) const
{
    double most = 0;
    for (const Row &row : shown) {
        const auto was = m_seen.constFind(row.id);
        if (row.isActive || was == m_seen.constEnd() || !was->isActive)
            continue;
        // Only a copy that moved on sooner than the highlight comes in hands it on; a slower one lets it fade.
        if (now - m_activeSince.value(row.id, now) >= highlightSeconds)
            continue;
        const auto highlight = m_highlights.find(row.id);
        // An active row without a motion is at rest with its highlight fully in, hence 1.0.
        most = std::max(most, highlight != m_highlights.end() ? highlight->second->value() : 1.0);
    }
    return most;
}

void RowCopyMotion::follow(const QList<Row> &shown)
{
    const FrameTicker *ticker = m_context.ticker();
    const double now = ticker ? ticker->now() : 0.0;
    // Files that finish faster than the highlight comes in would leave it brightest rows behind the copy: what had
    // come in moves on with the copy.
    const double start = handedOn(shown, now);
    QHash<QString, Row> seen;
    QHash<QString, double> activeSince;
    seen.reserve(shown.size());
    for (const Row &row : shown) {
        const auto was = m_seen.constFind(row.id);
        const bool seenBefore = was != m_seen.constEnd();
        // A row that stays active keeps its first start time; resetting it on each call would make
        // every copy look short to handedOn().
        if (row.isActive)
            activeSince.insert(row.id, seenBefore && was->isActive ? m_activeSince.value(row.id, now) : now);
        // A row not in the last snapshot gets no motion, so look() shows its state at once.
        if (seenBefore) {
            if (was->isActive != row.isActive) {
                // A new motion starts from where the row rested before the change: 1 if it was
                // active, 0 if not.
                MotionValue &highlight = motion(m_highlights, row.id, was->isActive ? 1.0 : 0.0);
                // The handed-on value may only raise the highlight: a row still fading out at 0.7
                // stays at 0.7 when 0.4 is offered.
                if (row.isActive && start > highlight.value())
                    highlight.set(start);
                highlight.animate(row.isActive ? 1.0 : 0.0, MotionCurve::easeInOut(highlightSeconds));
            }
            if (!was->isVerified && row.isVerified)
                motion(m_checks, row.id, 0.0).animate(1.0, MotionCurve::springy(MotionTuning::status));
            else if (was->isVerified && !row.isVerified)
                m_checks.erase(row.id);
        }
        seen.insert(row.id, row);
    }
    m_seen = std::move(seen);
    m_activeSince = std::move(activeSince);
    // Rows that left the screen show their state when they come back; the ones at rest need nothing.
    dropSettled(m_highlights, m_seen);
    dropSettled(m_checks, m_seen);
}

void RowCopyMotion::dropSettled(Motions &motions, const QHash<QString, Row> &seen)
{
    for (auto it = motions.begin(); it != motions.end();) {
        // Dropping a motion at rest changes nothing on screen, since look() falls back to the same
        // end value. A row out of view loses its motion even halfway.
        if (!seen.contains(it->first) || !it->second->isAnimating())
            it = motions.erase(it);
        else
            ++it;
    }
}

void RowCopyMotion::clear()
{
    m_seen.clear();
    m_activeSince.clear();
    m_highlights.clear();
    m_checks.clear();
}

RowCopyMotion::Look RowCopyMotion::look(const QString &id, bool isActive, bool isVerified) const
{
    Look look;
    const auto highlight = m_highlights.find(id);
    look.highlight = highlight != m_highlights.end() ? highlight->second->value() : (isActive ? 1.0 : 0.0);
    const auto check = m_checks.find(id);
    look.check = check != m_checks.end() ? check->second->value() : (isVerified ? 1.0 : 0.0);
    return look;
}

bool RowCopyMotion::isMoving() const
{
    const auto moving = [](const auto &entry) { return entry.second->isAnimating(); };
    return std::any_of(m_highlights.begin(), m_highlights.end(), moving)
           || std::any_of(m_checks.begin(), m_checks.end(), moving);
}
