#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What the preview shows for a selection: which files, in which order, starting where; or the one file the user means
// that cannot be previewed; or nothing at all.
namespace PreviewQueue {

struct Outcome
{
    enum Kind { show, noPreview, nothing };
    Kind kind = nothing;
    QList<QString> ids; // show: the queue
    int start = 0;      // show: where the preview starts
    QString id;         // noPreview: the file meant

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

Outcome make(const QList<QString> &order, const QSet<QString> &selection, const std::optional<QString> &focus,
             const std::function<bool(const QString &)> &canPreview);

} // namespace PreviewQueue
