#pragma once

#include "ui/main/PaintedItemsAccessible.h"

class ClipsListView;
class MediaSelection;

// What assistive technologies see of the media list: a list whose items are its rows, each announced with the row's
// sentence and offering the row's context-menu choices as actions, so that a screen reader can "Include Anyway" a
// skipped short clip (or preview a file, re-offload it…) without the pointer. The rows are painted by a delegate, so
// the items are made here, on demand, and dropped when the rows change.
class ClipsListAccessible : public PaintedItemsAccessible
{
public:
    explicit ClipsListAccessible(ClipsListView *list);

    // Installed once: makes this the interface of every ClipsListView.
    static void installFactory();

    int childCount() const override;

    // The actions of the item `id` of the stage's shown list: the titles of its context menu, and running one.
    static QStringList actionNames(const MediaSelection &selection, const QString &id);
    static void doAction(MediaSelection &selection, const QString &id, const QString &name);

private:
    QAccessibleInterface *makeItem(int index) const override;
    int itemAt(const QPoint &global) const override;
    ClipsListView *list() const;
};
