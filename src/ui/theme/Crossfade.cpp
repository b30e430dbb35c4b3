#include "ui/theme/Crossfade.h"

#include <QPainter>

#include <algorithm>

Crossfade::Crossfade(QWidget *area)
    : QWidget(area),
      m_area(area),
      m_motion(this),
      m_amount(m_motion, [this] { update(); }, 0.0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Crossfade::play(const std::function<void()> &change, const MotionCurve &curve)
{
    if (m_motion.reduceMotion() || !m_area->isVisible() || !m_motion.ticker()) {
        change();
        return;
    }
    // What the area looks like now, before the change.
    m_before = m_area->grab();
    setGeometry(m_area->rect());
    raise();
    show();
    m_amount.set(1);
    change();
    m_amount.animate(0, curve, [this] {
        hide();
        m_before = QPixmap();
    });
}

void Crossfade::paintEvent(QPaintEvent *)
{
    const double amount = std::clamp(m_amount.value(), 0.0, 1.0);
    if (amount <= 0 || m_before.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(amount);
    painter.drawPixmap(0, 0, m_before);
}
