#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The selected items of one media list, as a file browser keeps them: the set itself, the anchor that Shift ranges
// start from and the focus that the keyboard moves from and the preview starts at. Items are identified by their
// clip's relative path; an `order` is always the shown list's identifiers in display order.
struct ClipSelection
{
    enum class Modifier { none, command, shift };

    QSet<QString> selected;
    std::optional<QString> anchor;
    std::optional<QString> focus;

    // none: only the item; command: toggles the item; shift: the range from the anchor (none without a usable anchor).
    void click(const QString &id, Modifier modifier, const QStringList &order);
    // Selects the item `step` places after the focus, clamped; without a focus the first (or, stepping back, the last).
    void move(int step, const QStringList &order);
    // Keeps only what is still shown; a focus that left moves to the first remaining selected item.
    void prune(const QStringList &order);
    // The selected identifiers in display order.
    QStringList ordered(const QStringList &order) const;

    bool isEmpty() const { return selected.isEmpty() && !anchor && !focus; }
    friend bool operator==(const ClipSelection &, const ClipSelection &) = default;
};
