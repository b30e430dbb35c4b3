#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The media stage's selection of files by identifier (the path relative to the card), with the anchor of a Shift
// range and the focus that the keyboard moves from and the preview starts at. `order` is always the identifiers
// shown, in the order shown.
struct MediaSelection
{
    enum class Modifier { plain, command, shift };

    QSet<QString> selected;
    std::optional<QString> anchor;
    std::optional<QString> focus;

    friend bool operator==(const MediaSelection &, const MediaSelection &) = default;

    void click(const QString &id, Modifier modifier, const QList<QString> &order);
    // ±1 for Left, Right and the list's Up and Down; ± the columns for the grid's Up and Down. Never wraps.
    void move(int step, const QList<QString> &order);
    // Keeps only what is still shown.
    void prune(const QList<QString> &ids);
    // The selected identifiers in the order shown.
    QList<QString> ordered(const QList<QString> &order) const;

private:
    void plainClick(const QString &id);
};
