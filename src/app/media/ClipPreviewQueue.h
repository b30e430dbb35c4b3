#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a request to preview does: show a queue of items starting at one, tell that the item meant cannot be
// previewed, or nothing at all (an empty list).
struct ClipPreviewQueue
{
    enum class Kind { show, noPreview, nothing };

    Kind kind = Kind::nothing;
    QStringList ids;  // show: the queue in display order
    qsizetype start = 0;
    QString target;   // noPreview: the item meant

    // Several selected items preview among themselves; one or none previews the whole list. A single focused item
    // that cannot be previewed is named rather than passed over for another file.
    static ClipPreviewQueue make(const QStringList &order, const QSet<QString> &selection,
                                 const std::optional<QString> &focus,
                                 const std::function<bool(const QString &)> &canPreview);

    friend bool operator==(const ClipPreviewQueue &, const ClipPreviewQueue &) = default;
};
