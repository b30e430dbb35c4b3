/*
 * Keeps one animated ring per tile identifier, each made of a moving fraction and a moving
 * opacity. A call to follow builds a fresh table from the tiles it is given, taking over the rings
 * that go on and letting the rest die with the old table. Between calls the motion values report
 * each step through the callback, and the painter reads the current numbers by identifier.
 */
#include "ui/main/MediaTileRings.h"

#include "ui/theme/MotionTuning.h"
#include "ui/theme/MotionValue.h"

#include <algorithm>
#include <cmath>

struct MediaTileRings::Ring
{
    Ring(const MotionContext &context, const std::function<void()> &changed, double fraction, double opacity)
        : fraction(context, changed, fraction), opacity(context, changed, opacity)
    {
    }
    MotionValue fraction;
    MotionValue opacity;
};

MediaTileRings::MediaTileRings(const MotionContext &context, std::function<void(const QString &id)> changed)
    : m_context(context), m_changed(std::move(changed))
{
}

MediaTileRings::~MediaTileRings() = default;

void MediaTileRings::follow(const QList<Shown> &shown)
{
    QHash<QString, std::shared_ptr<Ring>> rings;
    for (const Shown &tile : shown) {
        std::shared_ptr<Ring> ring = m_rings.take(tile.id);
        if (tile.status.kind == MediaTileInfo::Status::copying) {
            // The ring follows the copy smoothly; a ring first seen starts where the copy is.
            const double fraction = tile.status.fraction;
            if (!ring) {
                // The callback lives as long as the ring, longer than the list passed in, so it
                // holds its own copy of the identifier.
                const QString id = tile.id;
                ring = std::make_shared<Ring>(m_context, [this, id] { m_changed(id); }, fraction,
                                              tile.changedOnScreen ? 0.0 : 1.0);
            } else if (!std::isfinite(fraction) || !std::isfinite(ring->fraction.target())) {
                // A value that is not finite cannot be eased to or from, and NaN differs even from
                // itself, so the fraction jumps.
                ring->fraction.set(fraction);
            } else if (ring->fraction.target() != fraction) {
                ring->fraction.animate(fraction, MotionCurve::linear(seconds));
            }
            // This also brings back a ring that was fading out when its copy starts again.
            if (ring->opacity.target() != 1.0)
                ring->opacity.animate(1.0, MotionCurve::springy(MotionTuning::status));
            rings.insert(tile.id, std::move(ring));
        } else if (ring && (ring->opacity.target() != 0.0 || ring->opacity.isAnimating())) {
            // The copy is over: the ring fades out where it stopped.
            if (ring->opacity.target() != 0.0)
                ring->opacity.animate(0.0, MotionCurve::springy(MotionTuning::status));
            // With reduced motion the fade may land at once; the ring is then dropped here instead
            // of being kept invisible.
            if (ring->opacity.isAnimating())
                rings.insert(tile.id, std::move(ring));
        }
    }
    m_rings = std::move(rings);
}

void MediaTileRings::clear()
{
    m_rings.clear();
}

std::optional<double> MediaTileRings::fraction(const QString &id) const
{
    const auto ring = m_rings.constFind(id);
    return ring == m_rings.constEnd() ? std::nullopt : std::optional<double>((*ring)->fraction.value());
}

double MediaTileRings::opacity(const QString &id) const
{
    const auto ring = m_rings.constFind(id);
    // A spring can swing past its end, so the value is held within 0 and 1.
    return ring == m_rings.constEnd() ? 0.0 : std::clamp((*ring)->opacity.value(), 0.0, 1.0);
}
