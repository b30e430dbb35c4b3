#pragma once

#include "ui/theme/MotionValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class MotionContext;

// How the rows of the files to copy follow the copy: the row of the file being copied fades its highlight and spinner
// in over a quarter of a second on an ease-in-out, and out again when the copy moves on; a highlight that had not
// fully come in when the copy moved on goes on from where it was on the next row, so that the brightest row is the
// one being copied however fast the files go. A row whose copy is verified springs its check in from a fifth of its
// size. With reduced motion both land at once. Only the rows on screen move: the list says what they show each time
// the copy's state changes, and a row that comes on screen shows its state as it is, so a card of thousands of files
// moves a handful of values. The grid's tiles spring their checks in the same way.
class RowCopyMotion
{
public:
    // `changed` runs after every change of any row's look (typically the view's update()).
    RowCopyMotion(const MotionContext &context, std::function<void()> changed);
    // `rowChanged` runs, with the row's identifier, after every change of that row's look (the view's update of
    // that row alone).
    RowCopyMotion(const MotionContext &context, std::function<void(const QString &id)> rowChanged);
    ~RowCopyMotion();

    struct Row
    {
        QString id;
        bool isActive = false;
        bool isVerified = false;
    };
    // The rows on screen now, with their state: a row seen before whose state changed starts moving.
    void follow(const QList<Row> &shown);
    // A new list: nothing seen yet, nothing moving.
    void clear();

    // How a row is drawn now, given its state.
    struct Look
    {
        double highlight = 0; // the highlight's and the spinner's opacity
        double check = 1;     // how far the check has come in: 0 none, 1 full (a spring may overshoot a little)
    };
    Look look(const QString &id, bool isActive, bool isVerified) const;
    bool isMoving() const;

    static constexpr double highlightSeconds = 0.25;
    // The check grows from this fraction of its size.
    static constexpr double checkStartScale = 0.2;

private:
    using Motions = std::map<QString, std::unique_ptr<MotionValue>>;
    MotionValue &motion(Motions &motions, const QString &id, double initial);
    // How far the highlight had come in on a row the copy leaves before it was fully there.
    double handedOn(const QList<Row> &shown, double now) const;
    static void dropSettled(Motions &motions, const QHash<QString, Row> &seen);

    const MotionContext &m_context;
    std::function<void(const QString &id)> m_changed;
    QHash<QString, Row> m_seen; // the rows on screen at the last look
    QHash<QString, double> m_activeSince; // clock time since which a row on screen shows the file being copied
    Motions m_highlights;
    Motions m_checks;
};
