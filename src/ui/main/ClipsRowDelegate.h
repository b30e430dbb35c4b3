#pragma once

#include "ui/main/GridThumbnails.h"

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

struct Clip;
class QModelIndex;
class RowCopyMotion;
class SpinnerPhase;
class StaggeredReveal;
class ThemeWatcher;
class QWidget;

// Paints the rows of the three media lists from their model's roles (ClipsListModel): the planned name and where the file comes from,
// the copy's place for files offloaded before, the time and size of a skipped short clip; the selection fill and
// stripes behind, the marks and the copy state in front. No widget per row. With the list's thumbnails on, a row that is
// not a sidecar shows its file's picture once the source has one; until then, and without a source, its symbol.
class ClipsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ClipsRowDelegate(const ThemeWatcher &theme, QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static constexpr int rowHeight = 46;
    static constexpr int thumbnailRowHeight = 50;
    // The "Include" button of a skipped clip's row.
    static QRect includeButtonRect(const QRect &row);

    // The source of the rows' pictures (the thumbnails), asked only for painted rows while thumbnails are on; a null
    // picture keeps the symbol, which gives way to the picture as it fades in.
    using Pictures = std::function<GridThumbnails::Picture(const Clip &clip, const QSize &size, qreal scale)>;
    void setPictures(Pictures pictures) { m_pictures = std::move(pictures); }
    // The size a row asks its pictures for, in points, and the frame they are drawn in.
    static constexpr QSize pictureRequest{44, 44};
    static constexpr QSize pictureFrame{40, 26};
    // The copying row's spinner; the view turns it while a file is copied. Without one it stands.
    void setSpinner(const SpinnerPhase *spinner) { m_spinner = spinner; }
    // The entrance the files to copy come in with; the other lists have none.
    void setReveal(const StaggeredReveal *reveal) { m_reveal = reveal; }
    // How the rows of the files to copy move as the copy reaches them; without it they change at once.
    void setMotion(const RowCopyMotion *motion) { m_motion = motion; }
    // How far the copying row's spinner has turned, 0 to 1.
    qreal spin() const;

private:
    void paintToCopy(QPainter &p, const QRect &r, const QModelIndex &index) const;
    void paintOffloaded(QPainter &p, const QRect &r, const QModelIndex &index) const;
    void paintSkipped(QPainter &p, const QRect &r, const QModelIndex &index) const;
    void paintBackground(QPainter &p, const QRect &r, const QModelIndex &index) const;
    // The icon column at `x`, drawn at `opacity`: the picture of `clip`, centred on `centreY`, when thumbnails are on,
    // the row is no sidecar and the source has one; otherwise `symbol` in `colour` from `symbolTop`. Returns the
    // text's left edge.
    int paintIcon(QPainter &p, int x, qreal symbolTop, qreal centreY, const Clip &clip, bool thumbnails, bool sidecar,
                  const QString &symbol, const QColor &colour, qreal opacity) const;

    const ThemeWatcher &m_theme;
    Pictures m_pictures;
    const SpinnerPhase *m_spinner = nullptr;
    const StaggeredReveal *m_reveal = nullptr;
    const RowCopyMotion *m_motion = nullptr;
};
