#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

// The window background of Orvel's main window: near-black for the dark Default theme, else the window colour, with
// the palette's faint wash over it unless the theme is drawn plain. Put it behind a window's content (it is the
// content's parent, or the central widget's). Not an accessibility element.
class ThemeBackground : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeBackground(QWidget *parent = nullptr);

    // The base colour under the wash.
    static QColor baseColor(const ResolvedTheme &theme);
    static constexpr Rgb darkDefaultBackground = 0x1A1A1C;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeWatcher m_theme;
};
