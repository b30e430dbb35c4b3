/*
 * Keeps the selected ids together with an anchor, where a shift range starts, and a focus, from
 * which the arrow steps go. The selection is an unordered set, so each method that needs positions
 * is given the display order. move() ends in a plain click, and prune() fits the state to a
 * changed list.
 */
#include "app/media/ClipSelection.h"

#include <algorithm>

void ClipSelection::click(const QString &id, Modifier modifier, const QStringList &order)
{
    if (modifier == Modifier::command) {
        if (!selected.contains(id)) {
            selected.insert(id);
            anchor = id;
            focus = id;
            return;
        }
        selected.remove(id);
        // The focus must not stay on an item just deselected: it goes to the last one still
        // selected, and the anchor follows it.
        if (focus == id) {
            const QStringList remaining = ordered(order);
            focus = remaining.isEmpty() ? std::nullopt : std::optional<QString>(remaining.last());
        }
        if (anchor == id)
            anchor = focus;
        return;
    }
    // The anchor stays put, so a further shift click draws a new range from the same start. If
    // either end isn't in the list, this becomes a plain click.
    if (modifier == Modifier::shift && anchor && !order.isEmpty()) {
        const qsizetype a = order.indexOf(*anchor);
        const qsizetype b = order.indexOf(id);
        if (a >= 0 && b >= 0) {
            selected.clear();
            for (qsizetype i = std::min(a, b); i <= std::max(a, b); ++i)
                selected.insert(order.at(i));
            focus = id;
            return;
        }
    }
    selected = {id};
    anchor = id;
    focus = id;
}

void ClipSelection::move(int step, const QStringList &order)
{
    if (order.isEmpty())
        return;
    // Without a focus in the list, a step back starts at the last item and any other step at the
    // first.
    const qsizetype at = focus ? order.indexOf(*focus) : -1;
    qsizetype target = 0;
    if (at >= 0)
        target = std::clamp<qsizetype>(at + step, 0, order.size() - 1);
    else
        target = step < 0 ? order.size() - 1 : 0;
    click(order.at(target), Modifier::none, order);
}

void ClipSelection::prune(const QStringList &order)
{
    const QSet<QString> shown(order.cbegin(), order.cend());
    selected.intersect(shown);
    if (anchor && !shown.contains(*anchor))
        anchor.reset();
    // Runs after the selection was cut down, so the new focus is an item still shown.
    if (focus && !shown.contains(*focus)) {
        const QStringList remaining = ordered(order);
        focus = remaining.isEmpty() ? std::nullopt : std::optional<QString>(remaining.first());
    }
}

QStringList ClipSelection::ordered(const QStringList &order) const
{
    QStringList result;
    for (const QString &id : order)
        if (selected.contains(id))
            result.append(id);
    return result;
}
