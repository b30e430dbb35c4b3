#include "ui/theme/SmoothScroll.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

SmoothScroll::SmoothScroll(QScrollBar *bar, const MotionContext &context)
    : QObject(bar), m_bar(bar), m_position(context, [this] { apply(); }, bar->value())
{
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        // Someone else moved the bar (the user, or a new range): the glide ends there.
        if (!m_applying && m_position.isAnimating())
            m_position.set(value);
    });
}

void SmoothScroll::scrollTo(int value, bool animated)
{
    if (!m_bar)
        return;
    const int target = std::clamp(value, m_bar->minimum(), m_bar->maximum());
    if (!m_position.isAnimating())
        m_position.set(m_bar->value());
    if (animated && target != m_bar->value())
        m_position.animate(target, MotionCurve::easeInOut(seconds));
    else
        m_position.set(target);
    apply();
}

void SmoothScroll::apply()
{
    if (!m_bar)
        return;
    m_applying = true;
    m_bar->setValue(int(std::lround(m_position.value())));
    m_applying = false;
}
