#pragma once

#include <QObject>

class QWidget;
class ThemeWatcher;

// Keeps a control's highlight colours (selection, focus, links, checked states) in the theme's accent colour, even
// when the control carries a palette of its own. Controls under a theme environment without one already get the
// accent from the environment's palette.
class ThemeControlTint : public QObject
{
    Q_OBJECT

public:
    static ThemeControlTint *apply(QWidget *control);

private:
    explicit ThemeControlTint(QWidget *control);
    void tint();

    QWidget *m_control;
    ThemeWatcher *m_theme;
};
