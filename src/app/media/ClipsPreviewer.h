#pragma once

#include <QList>
#include <QString>

#include <functional>

// The preview window as the media stage uses it: it shows a queue of files starting at one, tells which file it moved
// to, closes, and says whether it is open. The preview window of the running program implements it; tests record.
class ClipsPreviewer
{
public:
    struct Item
    {
        QString id;    // the clip's relative path
        QString path;  // the file to show
        QString title; // its file name

        friend bool operator==(const Item &, const Item &) = default;
    };
    using MoveCallback = std::function<void(const QString &id)>;

    virtual ~ClipsPreviewer() = default;

    // Nothing for an empty list; otherwise shows (or reloads) the window at `start`, clamped to the items.
    virtual void show(const QList<Item> &items, qsizetype start, MoveCallback onMove) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The short alert sound for "nothing to preview".
    virtual void beep() = 0;
};
