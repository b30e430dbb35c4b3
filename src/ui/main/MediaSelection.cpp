/*
 * Works out which files are selected after a click, a keyboard move or a change of the shown list.
 * A plain click and a keyboard move end in plainClick, which puts selection, anchor and focus on
 * one file; Command and Shift clicks can change them separately. Positions are looked up in the
 * list passed with the call, so it must be the order shown at that moment.
 */
#include "ui/main/MediaSelection.h"

#include <algorithm>

void MediaSelection::plainClick(const QString &id)
{
    selected = {id};
    anchor = id;
    focus = id;
}

void MediaSelection::click(const QString &id, Modifier modifier, const QList<QString> &order)
{
    switch (modifier) {
    case Modifier::plain:
        plainClick(id);
        return;
    case Modifier::command:
        if (selected.contains(id)) {
            selected.remove(id);
            // With a, b and c selected, taking out the focused c moves the focus to b, the last
            // one left.
            if (focus == id) {
                const QList<QString> remaining = ordered(order);
                focus = remaining.isEmpty() ? std::nullopt : std::optional(remaining.last());
            }
            if (anchor == id)
                anchor = focus;
        } else {
            selected.insert(id);
            anchor = id;
            focus = id;
        }
        return;
    case Modifier::shift: {
        const qsizetype a = anchor ? order.indexOf(*anchor) : -1;
        const qsizetype b = order.indexOf(id);
        // Without an anchor in the shown list there is no range, so the click counts as a plain
        // one.
        if (a < 0 || b < 0) {
            plainClick(id);
            return;
        }
        selected.clear();
        for (qsizetype i = std::min(a, b); i <= std::max(a, b); ++i)
            selected.insert(order.at(i));
        // The anchor stays: from position 2, Shift clicks at 5 and then 3 select 2–5 and then 2–3.
        focus = id;
        return;
    }
    }
}

void MediaSelection::move(int step, const QList<QString> &order)
{
    if (order.isEmpty())
        return;
    const qsizetype here = focus ? order.indexOf(*focus) : -1;
    qsizetype target = 0;
    // With 10 files, a step of 4 from position 8 gives 12 and is held at 9.
    if (here >= 0)
        target = std::clamp<qsizetype>(here + step, 0, order.size() - 1);
    else
        target = step < 0 ? order.size() - 1 : 0;
    plainClick(order.at(target));
}

void MediaSelection::prune(const QList<QString> &ids)
{
    const QSet<QString> shown(ids.cbegin(), ids.cend());
    selected.intersect(shown);
    if (anchor && !shown.contains(*anchor))
        anchor.reset();
    if (focus && !shown.contains(*focus)) {
        const QList<QString> remaining = ordered(ids);
        focus = remaining.isEmpty() ? std::nullopt : std::optional(remaining.first());
    }
}

QList<QString> MediaSelection::ordered(const QList<QString> &order) const
{
    QList<QString> result;
    for (const QString &id : order) {
        if (selected.contains(id))
            result.append(id);
    }
    return result;
}
