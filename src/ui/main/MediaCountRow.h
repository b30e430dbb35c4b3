#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QHash>
#include <QWidget>

class CountPill;
class CountUpText;
class MediaCounts;
class MediaStageModel;
class PillFlowLayout;
class ReoffloadMenu;

// The first row of the media stage: a pill per kind of new file and for what will not be copied, the re-offload
// menu, and the total size of what will be copied at the trailing end. The missing-copies and short-clips pills
// switch to the stage's list that explains them.
class MediaCountRow : public QWidget
{
    Q_OBJECT

public:
    MediaCountRow(const MediaCounts &counts, MediaStageModel &stage, QWidget *parent = nullptr);

    // Takes every count again (the theme's colours with them); each count follows its own signal.
    void refresh();
    // The pills shown, in order, by their key ("video", "missing", "short" …).
    QList<CountPill *> pills() const;
    CountPill *pill(const QString &key) const { return m_pills.value(key); }
    ReoffloadMenu *reoffloadMenu() const { return m_reoffload; }
    CountUpText *totalSize() const { return m_total; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshPills();
    void refreshReoffload();
    void refreshTotal();

    const MediaCounts &m_counts;
    MediaStageModel &m_stage;
    PillFlowLayout *m_pillLayout;
    QHash<QString, CountPill *> m_pills;
    QHash<QString, int> m_opens; // pill key → list it opens
    QStringList m_order;
    ReoffloadMenu *m_reoffload;
    CountUpText *m_total;
    // The grey pills and the total take their colours from the theme when they are refreshed.
    ThemeWatcher m_theme{this, [this] { refresh(); }};
};
