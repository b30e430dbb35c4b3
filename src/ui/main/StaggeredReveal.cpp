/*
 * Plays the entrance from fifteen shared progress values, one per delay, instead of one per entry.
 * hide() sets them to 0, the first reveal() after it starts or completes each, and pose() turns an
 * entry's value into opacity and offset. moved() asks the view to paint again.
 */
#include "ui/main/StaggeredReveal.h"

#include "ui/theme/MotionContext.h"
#include "ui/theme/MotionTuning.h"

#include <algorithm>

StaggeredReveal::StaggeredReveal(const MotionContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    for (auto &progress : m_progress)
        progress = std::make_unique<MotionValue>(context, [this] { Q_EMIT moved(); }, 0.0);
}

StaggeredReveal::~StaggeredReveal() = default;

void StaggeredReveal::hide()
{
    m_revealed = false;
    m_first = 0;
    m_last = -1;
    for (auto &progress : m_progress)
        progress->set(0);
    Q_EMIT moved();
}

void StaggeredReveal::reveal(int first, int last)
{
    if (m_revealed)
        return;
    m_revealed = true;
    m_first = first;
    m_last = last;
    // Kept for the whole entrance, so a change of the setting halfway doesn't make entries jump
    // sideways.
    m_reduced = m_context.reduceMotion();
    for (int delay = 0; delay <= lastDelayed; ++delay) {
        // With entries 3 to 8 on screen, delays 3 to 8 play. With 20 to 30, only the last one
        // does, after 14 × 0.035 = 0.49 seconds.
        MotionValue &progress = *m_progress.at(delay);
        // Only the delays some entry on screen waits for are played; the rest land at once.
        const bool used = delay < lastDelayed ? first <= delay && delay <= last : last >= lastDelayed;
        if (!used) {
            progress.set(1);
            continue;
        }
        MotionCurve spring = MotionCurve::springy(MotionTuning::entrance);
        spring.delay = delay * stagger;
        progress.springOrFade(1, spring, MotionCurve::easeOut(reducedFade));
    }
    Q_EMIT moved();
}

StaggeredReveal::Pose StaggeredReveal::pose(int index) const
{
    if (!m_revealed)
        return {0, m_context.reduceMotion() ? 0 : shift};
    if (index < m_first || index > m_last)
        return {};
    const double progress = m_progress.at(std::min(index, lastDelayed))->value();
    // A spring can overshoot: at a progress of 1.1 the opacity is held at 1, while the offset
    // becomes -1.4, slightly left of its place.
    return {std::clamp(progress, 0.0, 1.0), m_reduced ? 0 : shift * (1 - progress)};
}

bool StaggeredReveal::isMoving() const
{
    return std::any_of(m_progress.begin(), m_progress.end(), [](const auto &p) { return p->isAnimating(); });
}
