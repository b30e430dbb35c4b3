#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/TextRoll.h"
#include "ui/theme/ThemeWatcher.h"

#include <QLabel>

// A one-line label for a figure that changes while the user watches (a percentage, a count): roll() brings a new
// text in as the digits of a counter turn. The new text slides in from below while the old one slides up and fades
// (the other way round for a figure going down), on a spring of response 0.5 seconds and damping 0.85. A value that
// arrives while a roll is under way overtakes it: the roll goes on and lands on the newest text, so that a figure
// changing faster than it rolls still comes to rest on its line. While it rolls the label is as wide as the wider
// of its two texts, so neither is cut. With reduced motion the text changes at once. setText() changes it at once
// too. A figure that answers the user's own hand (a slider's read-out) rolls on a quicker spring of its own.
class RollingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit RollingLabel(QWidget *parent = nullptr, const MotionCurve &curve = TextRoll::curve());

    void roll(const QString &text, bool upward = true);
    // How far the new text has come: 1 at rest.
    double rollProgress() const { return m_roll.value(); }
    bool isRolling() const { return m_roll.isAnimating(); }
    // The text leaving while it rolls; empty at rest.
    QString leavingText() const { return isRolling() ? m_previous : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize rollingSize(QSize size) const;

    ThemeWatcher m_theme;
    MotionValue m_roll;
    MotionCurve m_curve;
    QString m_previous;
    bool m_upward = true;
};
