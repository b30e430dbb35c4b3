#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>

// A small preview card of one palette for the Appearance settings: the palette's wash with a pill of its button
// colours, its name below, and, when it is the chosen theme, a ring and a check badge in the active theme's accent.
// Clicking it emits clicked(); whoever lists the swatches decides which one is selected.
class ThemeSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    ThemeSwatch(const ThemePalette &palette, bool selected, QWidget *parent = nullptr);

    const ThemePalette &palette() const { return m_palette; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    static constexpr QSizeF cardSize{62, 44};
    static constexpr QSizeF pillSize{34, 12};
    // The card's colours from its top-leading to its bottom-trailing corner.
    static RgbList cardStops(const ThemePalette &palette);

    // The card inside the widget, and the check badge's visibility (0 to 1).
    QRectF cardRect() const;
    double badgeAmount() const { return m_badge.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint &pos) const override;

private:
    ThemeWatcher m_theme;
    MotionValue m_badge;
    ThemePalette m_palette;
};
