#pragma once

#include <QString>

// One file the preview shows: its identifier in the media stage (the path relative to the card), the file, and the
// title the window shows (the file's name).
struct MediaPreviewItem
{
    QString id;
    QString path;
    QString title;

    friend bool operator==(const MediaPreviewItem &, const MediaPreviewItem &) = default;
};
