#include "ui/theme/SmoothScroll.h"

#include "ui/theme/Easing.h"
#include "ui/theme/MotionContext.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

SmoothScroll::SmoothScroll(QScrollBar *bar, const MotionContext &context)
    : QObject(bar), m_bar(bar), m_context(context), m_target(bar->value())
{
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        // Someone else moved the bar (the user, or a new range): the glide ends there.
        if (!m_applying && isMoving())
            stop();
    });
}

SmoothScroll::~SmoothScroll()
{
    stop();
}

void SmoothScroll::stop()
{
    if (m_ticker)
        m_ticker->unsubscribe(this);
    m_ticker = nullptr;
    m_glides.clear();
}

double SmoothScroll::shortfall(double now) const
{
    double left = 0;
    for (const Glide &glide : m_glides)
        left += glide.distance * (1.0 - Easing::easeInOut(std::clamp((now - glide.start) / seconds, 0.0, 1.0)));
    return left;
}

void SmoothScroll::scrollTo(int value, bool animated, int reach)
{
    if (!m_bar)
        return;
    const int target = std::clamp(value, m_bar->minimum(), m_bar->maximum());
    FrameTicker *ticker = m_context.ticker();
    if (!animated || !ticker || m_context.reduceMotion()) {
        stop();
        m_target = target;
        apply(target);
        return;
    }
    const double now = ticker->now();
    // A glide under way goes on from where it is; otherwise the view starts where the bar stands. New positions that
    // come at the same instant make one glide; a glide that has been under way for a while is overtaken.
    const bool overtaken = std::any_of(m_glides.cbegin(), m_glides.cend(),
                                       [now](const Glide &glide) { return glide.start < now - 1e-9; });
    if (!isMoving())
        m_target = m_bar->value();
    if (target == m_target && !isMoving()) {
        apply(target);
        return;
    }
    m_glides.append({double(target - m_target), now});
    m_target = target;
    // Overtaken glides that trail too far behind give up their share of the distance together, keeping their shapes.
    const double behind = shortfall(now);
    if (overtaken && reach >= 0 && std::abs(behind) > reach) {
        const double keep = behind == 0 ? 0.0 : double(reach) / std::abs(behind);
        for (Glide &glide : m_glides)
            glide.distance *= keep;
    }
    if (!m_ticker) {
        m_ticker = ticker;
        ticker->subscribe(this);
    }
    apply(m_target - shortfall(now));
}

void SmoothScroll::frame(double now)
{
    // Clock times are sums of fractions: a few ulps short of the end count as the end.
    m_glides.removeIf([now](const Glide &glide) { return now - glide.start >= seconds - 1e-9; });
    if (m_glides.isEmpty()) {
        stop();
        apply(m_target);
        return;
    }
    apply(m_target - shortfall(now));
}

void SmoothScroll::finishNow()
{
    stop();
    apply(m_target);
}

void SmoothScroll::tickerGone()
{
    m_ticker = nullptr;
    m_glides.clear();
}

void SmoothScroll::apply(double position)
{
    if (!m_bar)
        return;
    m_applying = true;
    m_bar->setValue(int(std::lround(position)));
    m_applying = false;
}
