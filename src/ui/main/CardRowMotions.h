#pragma once

#include "ui/main/CardRowDelegate.h"
#include "ui/main/models/CardStage.h"
#include "ui/theme/MotionValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class MotionContext;

// The motion of each card row, by card path: it grows in and glows once when its card first appears in the list, its
// symbol bounces then and each time the row becomes selected, its symbol turns into the eject symbol when the card is
// pulled (and back if it returns), and the selection's look and the row's height ease in and out.
class CardRowMotions
{
public:
    // What a row looked like before the rows changed: its height and, on the selected card, its status line.
    struct Before
    {
        int height = 0;
        std::optional<CardStage::FormatStatus> status;
    };

    // `changed` repaints the rows; `resized` lays them out again while the row of a card path changes its height.
    CardRowMotions(const MotionContext &context, std::function<void()> changed,
                   std::function<void(const QString &path)> resized);
    ~CardRowMotions();

    // Starts the motions the rows as now set call for, against what they looked like `before`; the card paths whose
    // rows are gone.
    QStringList follow(const QList<CardStage::Row> &rows, const std::map<QString, Before> &before);
    bool contains(const QString &path) const { return m_motion.contains(path); }
    // The card at `from` is mounted at `to` now, the same card: its row goes on moving as it did, and is no arrival.
    void move(const QString &from, const QString &to);
    // The row's own part of its look, as drawn now; none for a path with no row.
    std::optional<CardRowDelegate::Look> look(const QString &path) const;

private:
    struct RowMotion
    {
        // `resized` is told the row's card path as it is then: the card may have moved since the row came.
        RowMotion(const MotionContext &context, const std::function<void()> &changed,
                  const std::function<void(const QString &path)> &resized, QString cardPath)
            : path(std::move(cardPath)), appear(context, changed), glow(context, changed), bounce(context, changed),
              selection(context, changed), resize(context, [this, resized] { resized(path); }, 1),
              replace(context, changed, 1)
        {
        }
        QString path;
        MotionValue appear;
        MotionValue glow;
        MotionValue bounce; // added to the symbol's scale of 1
        MotionValue selection; // 0 unselected, 1 selected
        MotionValue resize;    // 0 at `heightFrom`, 1 at the row's own height
        MotionValue replace;   // 0 showing the symbol before the card was pulled or returned, 1 the one after
        bool removed = false;  // the symbol shown is the eject symbol
        int heightFrom = 0;
        // The status line the row showed while it was selected, drawn as it fades out.
        std::optional<CardStage::FormatStatus> formerStatus;
    };

    const MotionContext &m_context;
    std::function<void()> m_changed;
    std::function<void(const QString &path)> m_resized;
    std::map<QString, std::unique_ptr<RowMotion>> m_motion;
};
