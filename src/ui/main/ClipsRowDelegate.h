#pragma once

#include <QStyledItemDelegate>

class MediaStageModel;
class ThemeWatcher;
class QWidget;

// Paints the rows of the three media lists from the stage's state: the planned name and where the file comes from,
// the copy's place for files offloaded before, the time and size of a skipped short clip; the selection fill and
// stripes behind, the marks and the copy state in front. No widget per row.
class ClipsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ClipsRowDelegate(MediaStageModel &stage, const ThemeWatcher &theme, QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static constexpr int rowHeight = 46;
    static constexpr int thumbnailRowHeight = 50;
    // The "Include" button of a skipped clip's row.
    static QRect includeButtonRect(const QRect &row);

private:
    void paintToCopy(QPainter &p, const QRect &r, int row) const;
    void paintOffloaded(QPainter &p, const QRect &r, int row) const;
    void paintSkipped(QPainter &p, const QRect &r, int row) const;
    void paintBackground(QPainter &p, const QRect &r, int row, const QString &id) const;

    MediaStageModel &m_stage;
    const ThemeWatcher &m_theme;
};
