/*
 * Holds the set of selected tiles and a motion value for each tile whose selection is easing. Each
 * change compares the new set with the old one and starts a move for the difference.
 */
#include "ui/main/MediaTileSelection.h"

#include "ui/theme/MotionValue.h"

#include <algorithm>

MediaTileSelection::MediaTileSelection(const MotionContext &context, std::function<void(const QString &id)> changed)
    : m_context(context), m_changed(std::move(changed))
{
}

MediaTileSelection::~MediaTileSelection() = default;

bool MediaTileSelection::set(const QSet<QString> &selected, bool animated)
{
    if (selected == m_selected)
        return false;
    // Moves at rest are dropped first, so that the next ease of such a tile starts from its full
    // end value.
    std::erase_if(m_moves, [](const auto &move) { return !move.second->isAnimating(); });
    if (animated) {
        const auto ease = [this](const QString &id, bool on) {
            std::unique_ptr<MotionValue> &move = m_moves[id];
            // An existing value is still moving and is reused, which makes it turn back from where
            // it stands.
            if (!move)
                move = std::make_unique<MotionValue>(m_context, [this, id] { m_changed(id); }, on ? 0.0 : 1.0);
            move->animate(on ? 1.0 : 0.0, MotionCurve::easeOut(seconds));
        };
        for (const QString &id : selected - m_selected)
            ease(id, true);
        for (const QString &id : m_selected - selected)
            ease(id, false);
    } else {
        m_moves.clear();
    }
    // Replaced last, because both differences above need the old set.
    m_selected = selected;
    return true;
}

std::optional<double> MediaTileSelection::easing(const QString &id) const
{
    const auto move = m_moves.find(id);
    return move == m_moves.end() ? std::nullopt : std::optional<double>(move->second->value());
}

bool MediaTileSelection::isMoving() const
{
    return std::any_of(m_moves.begin(), m_moves.end(), [](const auto &move) { return move.second->isAnimating(); });
}
