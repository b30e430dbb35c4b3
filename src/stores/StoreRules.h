#pragma once

#include "platform/Text.h"

#include <QList>
#include <QUuid>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

// Rules the destination, camera and preset stores share.
namespace StoreRules {

// Two names clash when they are equal without regard to letter case (full case folding, no locale).
bool namesClash(const QString &a, const QString &b);

// The base name, else "base 2", "base 3", … : the first that `taken` rejects no more. The number always follows the
// base, never an earlier candidate.
QString uniqueName(const QString &base, const std::function<bool(const QString &)> &taken);

// Reorders as a list view reports a drag: the items at `offsets` (positions in the list before the move) go, in
// their order, to `destination`. Positions outside the list are ignored rather than trusted.
template<typename T>
QList<T> moveByOffsets(const QList<T> &list, const std::set<qsizetype> &offsets, qsizetype destination)
{
    std::set<qsizetype> valid;
    for (qsizetype offset : offsets) {
        if (offset >= 0 && offset < list.size())
            valid.insert(offset);
    }
    QList<T> moving;
    for (qsizetype offset : valid)
        moving.append(list.at(offset));
    QList<T> rest = list;
    for (auto it = valid.rbegin(); it != valid.rend(); ++it)
        rest.removeAt(*it);
    const auto below = std::count_if(valid.begin(), valid.end(), [&](qsizetype o) { return o < destination; });
    const qsizetype at = std::clamp<qsizetype>(destination - below, 0, rest.size());
    for (qsizetype i = 0; i < moving.size(); ++i)
        rest.insert(at + i, moving.at(i));
    return rest;
}

// The list with `member` of the record `id` set to `value`; none when there is no such record or the value is the
// same, so that callers publish and write only real changes.
template<typename T, typename V>
std::optional<QList<T>> withMember(const QList<T> &list, const QUuid &id, V T::*member, const V &value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id != id)
            continue;
        if (list.at(i).*member == value)
            return std::nullopt;
        QList<T> edited = list;
        edited[i].*member = value;
        return edited;
    }
    return std::nullopt;
}

} // namespace StoreRules
