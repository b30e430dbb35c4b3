/*
 * Paints the mark for the place where a drag would land in one row. follow() compares the target
 * with the row's id, keeps the place and starts the fade. paintEvent() then draws from that place
 * and the current opacity, repainted through the callback given to the opacity value.
 */
#include "ui/destination/TreeDropMarks.h"

#include "ui/theme/ThemeWatcher.h"

#include <QPainter>

#include <algorithm>

TreeDropMarks::TreeDropMarks(const ThemeWatcher &theme, const TreeRow &row, InlineMarker inlineMarker, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_rowID(row.id), m_depth(row.depth), m_inlineMarker(std::move(inlineMarker)),
      m_opacity(theme, [this] { update(); }, 0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double TreeDropMarks::lineScale() const
{
    // At an opacity of 0.5 this gives 0.6 + 0.2 = 0.8; the clamp holds the result between 0.6 and
    // 1.
    return 0.6 + 0.4 * std::clamp(opacity(), 0.0, 1.0);
}

void TreeDropMarks::follow(const std::optional<TreeDropTarget> &target)
{
    if (target && target->row == m_rowID) {
        m_place = target->place;
        m_opacity.animate(1, MotionCurve::easeOut(0.12));
    } else if (m_place) {
        m_opacity.animate(0, MotionCurve::easeOut(0.12), [this] { m_place.reset(); });
    }
    update();
}

void TreeDropMarks::paintEvent(QPaintEvent *)
{
    if (!m_place || m_opacity.value() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(m_opacity.value(), 0.0, 1.0));
    const QColor accent = m_theme.theme().accent();
    auto line = [&](qreal x, qreal centreY) {
        // Scaled about the middle of its leading end.
        const double scale = lineScale();
        painter.translate(x, centreY);
        painter.scale(scale, scale);
        painter.translate(-x, -centreY);
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(x + 0.75, centreY - 2.25, 4.5, 4.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(QRectF(x + 6, centreY - 1, width() - x - 6, 2), 1, 1);
    };
    switch (m_place->kind) {
    case TreeDropPlace::Kind::above:
        line(14 + 12 * m_depth, 1);
        break;
    case TreeDropPlace::Kind::below:
        // Starts where the upper line of a row one level deeper would: at depth 2 the line above
        // begins at 38 and this one at 50, which is also 14 + 12 * 3.
        line(26 + 12 * m_depth, height() - 1);
        break;
    case TreeDropPlace::Kind::inlineAt: {
        const QRectF marker = m_inlineMarker(m_place->slot);
        if (marker.isEmpty())
            break;
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(marker, 1, 1);
        break;
    }
    }
}
