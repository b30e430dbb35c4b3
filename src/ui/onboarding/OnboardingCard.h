#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QVBoxLayout>
#include <QWidget>

// The wizard's card: content padded on every side, as wide as it is offered, on a white rounded card with a hairline
// border (light) or a barely lifted translucent one (dark).
class OnboardingCard : public QWidget
{
    Q_OBJECT

public:
    OnboardingCard(const OnboardingMetrics &metrics, bool dark, qreal padding, qreal spacing = 0,
                   QWidget *parent = nullptr);
    QVBoxLayout *content() const { return m_layout; }

    QColor fill() const;
    QColor border() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingMetrics m_metrics;
    bool m_dark = false;
    QVBoxLayout *m_layout = nullptr;
};
