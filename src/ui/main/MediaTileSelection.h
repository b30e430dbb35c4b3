#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class MotionContext;
class MotionValue;

// Which tiles of a tile grid are selected, and how far each selection that comes or goes has eased: in or out over
// 0.15 seconds on an ease-out, a tile whose selection is still moving turning back from where it is.
class MediaTileSelection
{
public:
    // `changed` runs, with the tile's identifier, after every step of its easing.
    MediaTileSelection(const MotionContext &context, std::function<void(const QString &id)> changed);
    ~MediaTileSelection();

    // The selected tiles now: each that came or went eases when `animated`, the others land at once. False when
    // nothing changed.
    bool set(const QSet<QString> &selected, bool animated);
    bool isSelected(const QString &id) const { return m_selected.contains(id); }
    // How far a tile's selection has come in while it eases (1 selected, 0 not); none once it is at rest.
    std::optional<double> easing(const QString &id) const;
    bool isMoving() const;

    static constexpr double seconds = 0.15;

private:
    const MotionContext &m_context;
    std::function<void(const QString &id)> m_changed;
    QSet<QString> m_selected;
    std::map<QString, std::unique_ptr<MotionValue>> m_moves;
};
