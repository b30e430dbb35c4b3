#pragma once

#include <QAccessibleWidget>
#include <QHash>

class ClipsListView;
class MediaStageModel;

// What assistive technologies see of the media list: a list whose items are its rows, each announced with the row's
// sentence and offering the row's context-menu choices as actions, so that a screen reader can "Include Anyway" a
// skipped short clip (or preview a file, re-offload it…) without the pointer. The rows are painted by a delegate, so
// the items are made here, on demand, and dropped when the rows change.
class ClipsListAccessible : public QAccessibleWidget
{
public:
    explicit ClipsListAccessible(ClipsListView *list);
    ~ClipsListAccessible() override;

    // Installed once: makes this the interface of every ClipsListView.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The rows changed: the items made for the old ones go.
    void forgetItems();

    // The actions of the item `id` of the stage's shown list: the titles of its context menu, and running one.
    static QStringList actionNames(MediaStageModel &stage, const QString &id);
    static void doAction(MediaStageModel &stage, const QString &id, const QString &name);

private:
    ClipsListView *list() const;

    mutable QHash<int, QAccessible::Id> m_items;
};
