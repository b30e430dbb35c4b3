#include "ui/main/RowCopyMotion.h"

#include "ui/theme/MotionContext.h"
#include "ui/theme/MotionTuning.h"

#include <algorithm>

RowCopyMotion::RowCopyMotion(const MotionContext &context, std::function<void()> changed)
    : m_context(context), m_changed(std::move(changed))
{
}

RowCopyMotion::~RowCopyMotion() = default;

MotionValue &RowCopyMotion::motion(Motions &motions, const QString &id, double initial)
{
    auto &value = motions[id];
    if (!value)
        value = std::make_unique<MotionValue>(m_context, m_changed, initial);
    return *value;
}

void RowCopyMotion::follow(const QList<Row> &shown)
{
    QHash<QString, Row> seen;
    seen.reserve(shown.size());
    for (const Row &row : shown) {
        if (const auto was = m_seen.constFind(row.id); was != m_seen.constEnd()) {
            if (was->isActive != row.isActive)
                motion(m_highlights, row.id, was->isActive ? 1.0 : 0.0)
                    .animate(row.isActive ? 1.0 : 0.0, MotionCurve::easeInOut(highlightSeconds));
            if (!was->isVerified && row.isVerified)
                motion(m_checks, row.id, 0.0).animate(1.0, MotionCurve::springy(MotionTuning::status));
            else if (was->isVerified && !row.isVerified)
                m_checks.erase(row.id);
        }
        seen.insert(row.id, row);
    }
    m_seen = std::move(seen);
    // Rows that left the screen show their state when they come back; the ones at rest need nothing.
    dropSettled(m_highlights, m_seen);
    dropSettled(m_checks, m_seen);
}

void RowCopyMotion::dropSettled(Motions &motions, const QHash<QString, Row> &seen)
{
    for (auto it = motions.begin(); it != motions.end();) {
        if (!seen.contains(it->first) || !it->second->isAnimating())
            it = motions.erase(it);
        else
            ++it;
    }
}

void RowCopyMotion::clear()
{
    m_seen.clear();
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
