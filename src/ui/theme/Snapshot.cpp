/*
 * Keeps a still picture of a widget and paints it at a given opacity and downward shift. take()
 * must come first, since it grabs the picture and resets the pose; setPose() and setBottomEdge()
 * then adjust what paintEvent() draws, until drop() releases it. The bottom edge outlives both
 * take() and drop().
 */
#include "ui/theme/Snapshot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

Snapshot::Snapshot(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Snapshot::take(QWidget &source, const QRect &place)
{
    m_picture = source.grab();
    m_place = place;
    m_opacity = 1;
    m_offset = 0;
    setGeometry(place);
    show();
    update();
}

void Snapshot::drop()
{
    hide();
    m_picture = QPixmap();
}

void Snapshot::setPose(double opacity, qreal offset)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity && offset == m_offset)
        return;
    m_opacity = opacity;
    // The widget itself moves: a picture drawn below its own rectangle would be cut off by it.
    if (offset != m_offset) {
        m_offset = offset;
        move(m_place.topLeft() + QPoint(0, int(std::lround(offset))));
    }
    update();
}

void Snapshot::setBottomEdge(std::optional<int> edge)
{
    if (edge == m_bottomEdge)
        return;
    m_bottomEdge = edge;
    update();
}

QRect Snapshot::drawnRect() const
{
    if (m_opacity <= 0 || m_picture.isNull())
        return {};
    QRect shown = geometry();
    // QRect::bottom() is the last row inside, so an edge of 100 leaves row 99 as the last one
    // drawn.
    if (m_bottomEdge)
        shown.setBottom(std::min(shown.bottom(), *m_bottomEdge - 1));
    return shown.isValid() ? shown : QRect();
}

QRect Snapshot::shownRect() const
{
    return isVisible() ? drawnRect() : QRect();
}

void Snapshot::paintEvent(QPaintEvent *)
{
    // Drawn also into a picture of a window that is not on screen.
    const QRect shown = drawnRect();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // The rectangle is in the parent's coordinates; painting needs it relative to this widget.
    painter.setClipRect(shown.translated(-pos()));
    painter.drawPixmap(0, 0, m_picture);
}
