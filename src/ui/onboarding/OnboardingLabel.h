#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

// A label for the wizard: plain text always (names and paths from outside are never read as markup), in one font
// and one colour.
class OnboardingLabel : public QLabel
{
    Q_OBJECT

public:
    OnboardingLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    // Wraps, and is never shorter than its text needs at `width` pixels: a wrapping label inside an aligned or
    // horizontal layout is otherwise given the height of one line.
    void wrapWithin(int width);
};
