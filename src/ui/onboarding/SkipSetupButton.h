#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "ui/onboarding/OnboardingMetrics.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPushButton>

// The wizard's way out, one line in two voices: "Skip setup" in the secondary text colour, then what skipping means
// on this step, fainter. A borderless button the keyboard reaches like any other; its text, and the name it is
// announced by, is the whole line.
class SkipSetupButton : public QPushButton
{
    Q_OBJECT

public:
    // One stretch of the line with its own face and colour.
    struct Run
    {
        QString text;
        QFont font;
        QColor color;
    };

    SkipSetupButton(const OnboardingMetrics &metrics, bool dark, QWidget *parent = nullptr);

    void setStep(OnboardingStep step);
    // The line as it is drawn, first run first.
    QList<Run> runs() const;

    // From the button's leading edge to its words: room for the keyboard's ring.
    int textInset() const { return m_metrics.ipx(4); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
};
