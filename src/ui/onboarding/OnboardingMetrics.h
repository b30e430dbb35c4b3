#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>

// Canvas points to pixels: every size and font of the wizard's pages goes through here, so a smaller window shows
// the same page scaled down as a whole.
class OnboardingMetrics
{
public:
    explicit OnboardingMetrics(qreal scale = 1.0) : m_scale(scale) {}
    static OnboardingMetrics forWindow(QSizeF window);

    qreal scale() const { return m_scale; }
    qreal px(qreal points) const { return points * m_scale; }
    int ipx(qreal points) const;
    // The system font (or its monospaced face) at `points` canvas points.
    QFont font(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false) const;

    friend bool operator==(const OnboardingMetrics &, const OnboardingMetrics &) = default;

private:
    qreal m_scale = 1.0;
};
