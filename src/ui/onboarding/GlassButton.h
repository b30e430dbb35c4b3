#pragma once

#include "ui/onboarding/OnboardingMetrics.h"

#include <QAbstractButton>

// A translucent button for the dark pages; its whole rectangle takes clicks, and pressing brightens it at once.
class GlassButton : public QAbstractButton
{
    Q_OBJECT

public:
    GlassButton(const QString &text, const OnboardingMetrics &metrics, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QColor currentFill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingMetrics m_metrics;
};
