/*
 * Builds a plain-text label, fixing the text format before the text goes in, and recolours it
 * through two roles of its palette, leaving the other roles as they were.
 */
#include "ui/onboarding/OnboardingLabel.h"

OnboardingLabel::OnboardingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setColor(color);
}

void OnboardingLabel::wrapWithin(int width)
{
    setWordWrap(true);
    setMinimumHeight(heightForWidth(width));
}

void OnboardingLabel::setColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}
