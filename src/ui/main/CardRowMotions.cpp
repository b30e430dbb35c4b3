#include "ui/main/CardRowMotions.h"

#include "ui/main/SymbolIcon.h"
#include "ui/theme/MotionTuning.h"

#include <algorithm>
#include <utility>

CardRowMotions::CardRowMotions(const MotionContext &context, std::function<void()> changed,
                               std::function<void(const QString &path)> resized)
    : m_context(context), m_changed(std::move(changed)), m_resized(std::move(resized))
{
}

CardRowMotions::~CardRowMotions() = default;

QStringList CardRowMotions::follow(const QList<CardStage::Row> &rows, const std::map<QString, Before> &before)
{
    std::map<QString, std::unique_ptr<RowMotion>> kept;
    for (const CardStage::Row &row : rows) {
        const QString &path = row.card.url;
        const double selection = row.isSelected ? 1.0 : 0.0;
        auto found = m_motion.find(path);
        if (found != m_motion.end()) {
            RowMotion &motion = *found->second;
            if (motion.selection.target() != selection) {
                motion.selection.animate(selection, MotionCurve::easeInOut(0.2));
                // The row grows to take its detail and status line, or shrinks as they go, along with the ease; the
                // status line it loses fades out where it was.
                const auto was = before.find(path);
                if (was != before.end() && was->second.height > 0) {
                    motion.heightFrom = was->second.height;
                    motion.resize.set(0);
                    motion.resize.animate(1, MotionCurve::easeInOut(0.2));
                }
                motion.formerStatus = row.isSelected || was == before.end() ? std::nullopt : was->second.status;
                // A row that becomes selected greets the user again; one that loses the selection only restyles.
                if (row.isSelected)
                    SymbolIcon::playBounce(motion.bounce);
            }
            if (row.isRemoved != motion.removed) {
                // One symbol gives way to the other; turning back halfway continues from the picture shown.
                motion.removed = row.isRemoved;
                motion.replace.set(1.0 - std::clamp(motion.replace.value(), 0.0, 1.0));
                motion.replace.animate(1, MotionTuning::symbolReplace);
            }
            kept.emplace(path, std::move(found->second));
            continue;
        }
        auto motion = std::make_unique<RowMotion>(m_context, m_changed, m_resized, path);
        // Grows in on a lively spring while its symbol bounces; the glow holds a moment, then fades. With reduced
        // motion everything lands at once.
        motion->appear.set(0);
        motion->appear.animate(1, MotionCurve::springy(MotionTuning::arrival));
        motion->glow.set(1);
        motion->glow.animate(0, MotionCurve::easeOut(1.1, 0.35));
        SymbolIcon::playBounce(motion->bounce);
        motion->selection.set(selection);
        motion->removed = row.isRemoved;
        kept.emplace(path, std::move(motion));
    }
    QStringList gone;
    for (const auto &[path, motion] : m_motion)
        if (!kept.contains(path))
            gone << path;
    m_motion = std::move(kept);
    return gone;
}

void CardRowMotions::move(const QString &from, const QString &to)
{
    auto found = m_motion.extract(from);
    if (!found)
        return;
    found.mapped()->path = to;
    m_motion.insert_or_assign(to, std::move(found.mapped()));
}

std::optional<CardRowDelegate::Look> CardRowMotions::look(const QString &path) const
{
    const auto found = m_motion.find(path);
    // A row's motion is moved aside while the rows are followed, and the list may measure them meanwhile.
    if (found == m_motion.end() || !found->second)
        return std::nullopt;
    const RowMotion &motion = *found->second;
    CardRowDelegate::Look look;
    look.appear = motion.appear.value();
    look.glow = motion.glow.value();
    look.selection = motion.selection.value();
    look.symbolScale = 1.0 + motion.bounce.value();
    look.symbolReplace = motion.replace.value();
    if (motion.resize.value() < 1 || motion.resize.isAnimating()) {
        look.heightFrom = motion.heightFrom;
        look.resize = motion.resize.value();
    }
    if (motion.selection.value() > 0)
        look.formerStatus = motion.formerStatus;
    return look;
}
