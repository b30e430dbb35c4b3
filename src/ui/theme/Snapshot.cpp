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

void Snapshot::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0 || m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_picture);
}
