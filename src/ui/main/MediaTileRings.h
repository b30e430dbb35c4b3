#pragma once

#include "ui/main/models/MediaTileInfo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MotionContext;

// The copying rings of a tile grid's tiles on screen: a tile's ring moves to each new fraction of its copy linearly
// in 0.2 seconds, fades in as the file's copy starts and out where it stopped as it ends, on the status spring (each
// at once with reduced motion). Only tiles on screen hold a ring.
class MediaTileRings
{
public:
    // `changed` runs, with the tile's identifier, after every change of its ring.
    MediaTileRings(const MotionContext &context, std::function<void(const QString &id)> changed);
    ~MediaTileRings();

    struct Shown
    {
        QString id;
        MediaTileInfo::Status status;
        bool changedOnScreen = false; // seen on screen before with another status
    };
    // The tiles on screen now: a ring first seen on a tile that was copying already shows at once, one whose copy
    // starts on screen fades in; tiles no longer shown drop theirs.
    void follow(const QList<Shown> &shown);
    void clear();

    // The fraction a tile's ring shows now; none when the tile shows no ring.
    std::optional<double> fraction(const QString &id) const;
    // How much of it shows now: 0 … 1.
    double opacity(const QString &id) const;

    static constexpr double seconds = 0.2;

private:
    struct Ring;

    const MotionContext &m_context;
    std::function<void(const QString &id)> m_changed;
    QHash<QString, std::shared_ptr<Ring>> m_rings;
};
